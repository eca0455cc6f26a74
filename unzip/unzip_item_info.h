// What the central directory says about one entry of a zip package.
#pragma once

#include <cstdint>

struct UnzipItemInfo {
    // The stored name cut to its first 260 bytes, with every `/` turned into `\`.
    char name[261];
    char comment[259];
    uint32_t versionMadeBy;
    uint32_t versionNeeded;
    uint32_t flags;
    uint32_t compressionMethod;
    // MS-DOS date in the high 16 bits, MS-DOS time in the low 16 bits, as local time.
    uint32_t dosDateTime;
    uint32_t crc32;
    uint32_t compressedSize;
    uint32_t uncompressedSize;
    uint32_t internalAttributes;
    uint32_t externalAttributes;
    // Only the MS-DOS folder attribute (0x10) makes an entry a folder, never a trailing separator.
    bool isFolder;
};
