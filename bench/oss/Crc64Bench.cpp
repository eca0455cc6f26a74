// CRC-64 throughput: the table code, the carry-less-multiply path and, where the
// build has it, liblzma's lzma_crc64 as the peer. The contenders take turns in many
// short rounds and each keeps its best round, so a busy machine slows all alike.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "Crc64.h"

#ifdef OSS_BENCH_HAVE_LZMA
#include <lzma.h>
#endif

namespace {

using CrcFunction = std::uint64_t (*)(std::uint64_t, const void*, std::size_t);

// One implementation under test, with its best throughput over all rounds and its CRC of one
// block, which main uses to check that all contenders agree.
struct Contender {
    const char* name;
    CrcFunction crc;
    double bestGBps = 0;
    std::uint64_t result = 0;
};

#ifdef OSS_BENCH_HAVE_LZMA
// Adapts lzma_crc64, which takes the running CRC last, to the CrcFunction argument order.
std::uint64_t LzmaCrc64(std::uint64_t crc, const void* data, std::size_t length)
{
    return lzma_crc64(static_cast<const std::uint8_t*>(data), length, crc);
}
#endif

// Block: the size of each update call; total: bytes per round.
void Race(std::vector<Contender>& contenders, std::size_t block, std::size_t total, int rounds)
{
    std::vector<unsigned char> data(block);
    // Seeding with the block size makes the data the same on every run but different between the
    // two cases.
    std::mt19937_64 random(block);
    for (auto& b : data)
        b = static_cast<unsigned char>(random());
    for (auto& c : contenders) {
        c.bestGBps = 0;
        // Each contender's CRC of one block from 0 is recorded before any timing, so the check
        // does not depend on the round count.
        c.result = c.crc(0, data.data(), data.size());
    }
    for (int round = 0; round < rounds; ++round) {
        for (auto& c : contenders) {
            const auto start = std::chrono::steady_clock::now();
            std::uint64_t value = 0;
            // There are total / block chained calls per round, each feeding the previous CRC back
            // in: 64 MiB / 64 KiB gives 1,024 calls, and 64 MiB / 16 MiB gives 4.
            for (std::size_t done = 0; done < total; done += block)
                value = c.crc(value, data.data(), data.size());
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // This is decimal GB/s: 67,108,864 bytes in 10 ms gives about 6.71. Keeping the
            // maximum discards the rounds that other load slowed.
            c.bestGBps = std::max(c.bestGBps, total / seconds / 1e9);
            if (value == 0x5EED)  // keeps the loop's work observable
                std::puts("");
        }
    }
}

}  // namespace

int main()
{
    using namespace CloudStore::OSS;
    // The table code always runs and comes first, so its result is the reference for every other
    // contender.
    std::vector<Contender> contenders = {{"crc64 table", Crc64UpdateTable}};
    const bool clmul = Crc64ClmulAvailable();
    if (clmul)
        contenders.push_back({"crc64 clmul", Crc64UpdateClmul});
#ifdef OSS_BENCH_HAVE_LZMA
    contenders.push_back({"lzma_crc64 (peer)", LzmaCrc64});
#endif
    if (!clmul)
        std::printf("carry-less multiply is not available on this processor\n");

    int status = 0;
    const struct {
        const char* what;
        std::size_t block;
        std::size_t total;
    } cases[] = {
        {"64 KiB blocks, in cache (as the transfer hands them over)", 64u << 10, 64u << 20},
        {"16 MiB blocks, from memory", 16u << 20, 64u << 20},
    };
    for (const auto& c : cases) {
        Race(contenders, c.block, c.total, 25);
        std::printf("%s\n", c.what);
#ifdef OSS_BENCH_HAVE_LZMA
        // The peer is pushed last, so whenever it is built in, the back of the vector is
        // lzma_crc64.
        const Contender& last = contenders.back();
#endif
        for (const auto& contender : contenders) {
            std::printf("  %-18s %6.2f GB/s", contender.name, contender.bestGBps);
            // A mismatch sets exit status 1 but still prints the remaining lines.
            if (contender.result != contenders.front().result) {
                std::printf("  RESULT DIFFERS");
                status = 1;
            }
#ifdef OSS_BENCH_HAVE_LZMA
            if (&contender != &last)
                std::printf("  ratio to lzma_crc64 %.2f", contender.bestGBps / last.bestGBps);
#endif
            std::printf("\n");
        }
    }
#ifdef OSS_BENCH_HAVE_LZMA
    std::printf("goal: crc64 clmul >= 1.5 x lzma_crc64\n");
#endif
    return status;
}
