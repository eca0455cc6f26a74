// Archives and scratch folders for the extraction tests, made with minizip's writer.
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

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& data);
bool IsFile(const std::string& path);
bool IsFolder(const std::string& path);
bool Exists(const std::string& path);
// Bytes that span several copy chunks and every byte value.
std::string Pattern(size_t size, unsigned seed);

// A fresh folder under the temporary folder, removed with everything in it at the end of the scope.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& relative) const { return path_ + "\\" + relative; }

private:
    std::string path_;
};
