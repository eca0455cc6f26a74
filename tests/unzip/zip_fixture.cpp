/*
 * Writes test archives through minizip and supplies helpers for their data: a CRC-32, a raw
 * deflate stream with its own size and CRC, and a repeatable byte pattern. WriteZip stores each
 * ZipEntry with its method, attributes and DOS time. Raw entries bypass minizip's compression and
 * checksum, so a test can declare any size and CRC.
 */
#include "zip_fixture.h"

#include <zip.h>
#include <zlib.h>

bool WriteZip(const std::string& path, const std::vector<ZipEntry>& entries) {
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    bool ok = true;
    for (const ZipEntry& entry : entries) {
        zip_fileinfo info = {};
        info.dosDate = entry.dosDateTime;
        info.external_fa = entry.externalAttributes;
        const int level = entry.method == 0 ? 0 : Z_DEFAULT_COMPRESSION;
        ok = ok && zipOpenNewFileInZip2(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                        entry.method, level, entry.raw ? 1 : 0) == ZIP_OK;
        // Once a step fails, the following steps are skipped through ok, yet zipClose still runs
        // so the file is closed.
        ok = ok && zipWriteInFileInZip(zip, entry.data.data(), static_cast<unsigned>(entry.data.size())) == ZIP_OK;
        ok = ok && (entry.raw ? zipCloseFileInZipRaw(zip, entry.rawSize, entry.rawCrc)
                              : zipCloseFileInZip(zip)) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

uint32_t Crc32(const std::string& data) {
    return crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
}

ZipEntry RawDeflated(const std::string& name, const std::string& data) {
    z_stream stream = {};
    // Negative window bits produce raw deflate with no zlib header or checksum, the form ZIP
    // entries hold.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound sizes the buffer for the whole output, so one Z_FINISH call completes the
    // stream.
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);

    ZipEntry entry;
    entry.name = name;
    entry.data = out;
    entry.raw = true;
    entry.rawCrc = Crc32(data);
    entry.rawSize = static_cast<uint32_t>(data.size());
    return entry;
}

std::string Pattern(size_t size, unsigned seed) {
    std::string data(size, '\0');
    uint32_t state = seed;
    for (size_t i = 0; i < size; ++i) {
        // A linear congruential step, so the same seed always yields the same bytes.
        state = state * 1103515245u + 12345u;
        // Runs of one byte mixed with noise, so that deflate has work of both kinds.
        data[i] = static_cast<char>((i / 64) % 3 == 0 ? (state >> 16) : i / 64);
    }
    return data;
}

