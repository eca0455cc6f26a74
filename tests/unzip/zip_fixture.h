// Archives for the extraction tests, made with minizip's writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ZipEntry {
    std::string name;  // stored as raw bytes
    std::string data;
    int method = 8;    // 0 stored, 8 deflated
    uint32_t externalAttributes = 0;
    uint32_t dosDateTime = 0x526B7B5A;  // 2021-03-11 15:26:52
    // Raw entries store `data` as the already compressed bytes with the given CRC and size.
    bool raw = false;
    uint32_t rawCrc = 0;
    uint32_t rawSize = 0;
};

// Writes a zip archive with the entries in order; false when minizip refuses.
bool WriteZip(const std::string& path, const std::vector<ZipEntry>& entries);
// The entry `name` holding `data` as raw deflate bytes, with a declared size and CRC that match.
ZipEntry RawDeflated(const std::string& name, const std::string& data);
uint32_t Crc32(const std::string& data);

// Bytes that span several copy chunks and every byte value.
std::string Pattern(size_t size, unsigned seed);

