/*
 * Checks the CRC-64 routines against one another. The general update, the table version and the
 * carry-less-multiply version must agree on a known check value, on empty input, when a run is
 * split across calls, and at every start alignment. Random input comes from a fixed seed, so any
 * failure repeats.
 */
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Crc64.h"

using namespace CloudStore::OSS;

namespace {

std::vector<unsigned char> RandomBytes(std::size_t size)
{
    std::mt19937_64 random(42);
    std::vector<unsigned char> bytes(size);
    for (auto& b : bytes)
        b = static_cast<unsigned char>(random());
    return bytes;
}

}  // namespace

TEST(Crc64, CheckValueAndEmptyInput)
{
    EXPECT_EQ(Crc64Update(0, "123456789", 9), 0x995DC9BBDF1939FAULL);
    EXPECT_EQ(Crc64UpdateTable(0, "123456789", 9), 0x995DC9BBDF1939FAULL);
    EXPECT_EQ(Crc64Update(0, "", 0), 0u);
    // Empty input returns the incoming value unchanged, whatever it is.
    EXPECT_EQ(Crc64Update(0x1234, "", 0), 0x1234u);
}

TEST(Crc64, SplitUpdatesEqualOneUpdate)
{
    // Feeding the first call's result in as the start value continues the same CRC.
    EXPECT_EQ(Crc64Update(Crc64Update(0, "12345", 5), "6789", 4), 0x995DC9BBDF1939FAULL);

    const auto data = RandomBytes(100000);
    const std::uint64_t whole = Crc64Update(0, data.data(), data.size());
    // Splits of 63, 64 and 65 straddle a 64-byte block edge.
    for (std::size_t split : {1u, 7u, 63u, 64u, 65u, 4096u, 99999u}) {
        const std::uint64_t first = Crc64Update(0, data.data(), split);
        EXPECT_EQ(Crc64Update(first, data.data() + split, data.size() - split), whole) << "split at " << split;
    }
}

// The folding path must give the table's result for every length and start alignment,
// including lengths around its 16- and 64-byte block edges.
TEST(Crc64, ClmulPathMatchesTableAtEveryAlignmentAndLength)
{
    if (!Crc64ClmulAvailable())
        GTEST_SKIP() << "no carry-less multiply on this processor";
    const auto data = RandomBytes(5000);
    for (std::size_t offset = 0; offset < 16; ++offset) {
        for (std::size_t length = 0; length < 600; ++length) {
            // A non-zero start value checks that both paths take the incoming state, not only
            // zero.
            const std::uint64_t expected = Crc64UpdateTable(0xDEADBEEF, data.data() + offset, length);
            ASSERT_EQ(Crc64UpdateClmul(0xDEADBEEF, data.data() + offset, length), expected)
                << "offset " << offset << " length " << length;
        }
    }
    // One long unaligned run covers many full blocks as well as a tail.
    EXPECT_EQ(Crc64UpdateClmul(0, data.data() + 3, 4997), Crc64UpdateTable(0, data.data() + 3, 4997));
}

TEST(Crc64, ResultDoesNotDependOnAlignment)
{
    const auto data = RandomBytes(1000);
    const std::uint64_t expected = Crc64Update(0, data.data(), data.size());
    std::vector<unsigned char> shifted(data.size() + 16);
    for (std::size_t offset = 1; offset < 16; ++offset) {
        // The bytes before offset in shifted stay zero; only the copied range starting at offset
        // is hashed.
        std::memcpy(shifted.data() + offset, data.data(), data.size());
        EXPECT_EQ(Crc64Update(0, shifted.data() + offset, data.size()), expected) << "offset " << offset;
        EXPECT_EQ(Crc64UpdateTable(0, shifted.data() + offset, data.size()), expected) << "offset " << offset;
    }
}
