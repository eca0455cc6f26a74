/*
 * Table-driven CRC-64 that takes eight bytes per step, using eight 256-entry tables built at
 * static initialisation. The value is inverted on entry and on exit, so results chain, and an
 * empty input returns previous unchanged.
 */
#include <cstring>

#include "Crc64.h"

namespace CloudStore {
namespace OSS {

namespace {

constexpr std::uint64_t REFLECTED_POLY = 0xC96C5795D7870F42ULL;

struct Crc64Tables {
    std::uint64_t t[8][256];

    Crc64Tables()
    {
        for (unsigned n = 0; n < 256; ++n) {
            std::uint64_t crc = n;
            for (int k = 0; k < 8; ++k)
                crc = (crc & 1) ? (crc >> 1) ^ REFLECTED_POLY : crc >> 1;
            t[0][n] = crc;
        }
        // t[k][n] carries the CRC of byte n through k further zero bytes, one t[0] step at a time.
        for (unsigned n = 0; n < 256; ++n)
            for (int k = 1; k < 8; ++k)
                t[k][n] = t[0][t[k - 1][n] & 0xFF] ^ (t[k - 1][n] >> 8);
    }
};

// Filled during static initialisation, read-only afterwards.
const Crc64Tables g_tables;

}  // namespace

std::uint64_t Crc64UpdateTable(std::uint64_t previous, const void* data, std::size_t length)
{
    const auto& t = g_tables.t;
    const auto* p = static_cast<const unsigned char*>(data);
    std::uint64_t crc = ~previous;
    // Takes single bytes until the pointer is 8-aligned; an address ending in 5 takes three.
    while (length > 0 && (reinterpret_cast<std::uintptr_t>(p) & 7) != 0) {
        crc = t[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
        --length;
    }
    while (length >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        // Byte order of the fold assumes a little-endian host (x86-64 here).
        crc ^= word;
        // The lowest byte came first in memory and still passes through seven more bytes, hence
        // t[7]; the top byte uses t[0].
        crc = t[7][crc & 0xFF] ^ t[6][(crc >> 8) & 0xFF] ^ t[5][(crc >> 16) & 0xFF] ^
              t[4][(crc >> 24) & 0xFF] ^ t[3][(crc >> 32) & 0xFF] ^ t[2][(crc >> 40) & 0xFF] ^
              t[1][(crc >> 48) & 0xFF] ^ t[0][crc >> 56];
        p += 8;
        length -= 8;
    }
    while (length-- > 0)
        crc = t[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

}  // namespace OSS
}  // namespace CloudStore
