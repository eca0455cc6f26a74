// Folding with carry-less multiply: the data is folded 128 bytes at a time into
// eight 128-bit lanes, the lanes into one, and the last 16 bytes plus the tail
// are finished by the table code, which keeps the reduction exact and simple.
#include <cstring>

#include "Crc64.h"

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#define OSS_CRC64_HAVE_CLMUL 1
#endif

namespace CloudStore {
namespace OSS {

#ifdef OSS_CRC64_HAVE_CLMUL

namespace {

constexpr std::uint64_t NORMAL_POLY = 0x42F0E1EBA9EA3693ULL;

std::uint64_t Reverse64(std::uint64_t v)
{
    std::uint64_t r = 0;
    for (int i = 0; i < 64; ++i, v >>= 1)
        r = (r << 1) | (v & 1);
    return r;
}

// x^n mod P in reflected form.
std::uint64_t XPowModP(unsigned n)
{
    std::uint64_t r = 1;
    for (unsigned i = 0; i < n; ++i)
        r = (r & 0x8000000000000000ULL) ? (r << 1) ^ NORMAL_POLY : r << 1;
    return Reverse64(r);
}

// Multiplying reflected operands yields the product times x, hence the "- 1".
struct FoldConstants {
    std::uint64_t by16Low = XPowModP(128 + 64 - 1);
    std::uint64_t by16High = XPowModP(128 - 1);
    std::uint64_t by128Low = XPowModP(1024 + 64 - 1);
    std::uint64_t by128High = XPowModP(1024 - 1);
};

const FoldConstants g_fold;

__attribute__((target("pclmul,sse2"))) inline __m128i Fold(__m128i lane, __m128i k, __m128i next)
{
    const __m128i lo = _mm_clmulepi64_si128(lane, k, 0x00);
    const __m128i hi = _mm_clmulepi64_si128(lane, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(lo, hi), next);
}

__attribute__((target("pclmul,sse2"))) inline __m128i Load(const unsigned char* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

}  // namespace

bool Crc64ClmulAvailable()
{
    static const bool available = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2");
    return available;
}

__attribute__((target("pclmul,sse2"))) std::uint64_t Crc64UpdateClmul(std::uint64_t previous,
                                                                      const void* data,
                                                                      std::size_t length)
{
    const auto* p = static_cast<const unsigned char*>(data);
    if (length < 128)
        return Crc64UpdateTable(previous, p, length);

    // Eight independent lanes keep several multiplies in flight at once.
    __m128i x[8];
    for (int i = 0; i < 8; ++i)
        x[i] = Load(p + 16 * i);
    // The register's start value is the same as xor-ing it into the first 8 bytes.
    x[0] = _mm_xor_si128(x[0], _mm_set_epi64x(0, static_cast<long long>(~previous)));
    p += 128;
    length -= 128;

    const __m128i k128 = _mm_set_epi64x(static_cast<long long>(g_fold.by128High),
                                        static_cast<long long>(g_fold.by128Low));
    while (length >= 128) {
        for (int i = 0; i < 8; ++i)
            x[i] = Fold(x[i], k128, Load(p + 16 * i));
        p += 128;
        length -= 128;
    }
    const __m128i k16 = _mm_set_epi64x(static_cast<long long>(g_fold.by16High),
                                       static_cast<long long>(g_fold.by16Low));
    __m128i lane = x[0];
    for (int i = 1; i < 8; ++i)
        lane = Fold(lane, k16, x[i]);
    while (length >= 16) {
        lane = Fold(lane, k16, Load(p));
        p += 16;
        length -= 16;
    }

    unsigned char last[16];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(last), lane);
    // Finish from a zero register (the table code starts from the inverse of its
    // argument), then go on over the tail with the result as it stands.
    const std::uint64_t folded = Crc64UpdateTable(~0ULL, last, sizeof last);
    return Crc64UpdateTable(folded, p, length);
}

#else

bool Crc64ClmulAvailable()
{
    return false;
}

std::uint64_t Crc64UpdateClmul(std::uint64_t previous, const void* data, std::size_t length)
{
    return Crc64UpdateTable(previous, data, length);
}

#endif

std::uint64_t Crc64Update(std::uint64_t previous, const void* data, std::size_t length)
{
    static const bool useClmul = Crc64ClmulAvailable();
    return useClmul ? Crc64UpdateClmul(previous, data, length) : Crc64UpdateTable(previous, data, length);
}

}  // namespace OSS
}  // namespace CloudStore
