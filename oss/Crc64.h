#pragma once

#include <cstddef>
#include <cstdint>

namespace CloudStore {
namespace OSS {

// CRC-64/XZ (ECMA-182 polynomial, reflected). Pass 0 to begin; feed the
// previous result to continue over more bytes.
std::uint64_t Crc64Update(std::uint64_t previous, const void* data, std::size_t length);

// The table-driven reference, also the fallback where carry-less multiply is missing.
std::uint64_t Crc64UpdateTable(std::uint64_t previous, const void* data, std::size_t length);

// True when the processor offers carry-less multiply, which Crc64Update then uses.
bool Crc64ClmulAvailable();

// Carry-less-multiply folding; only call when Crc64ClmulAvailable() is true.
std::uint64_t Crc64UpdateClmul(std::uint64_t previous, const void* data, std::size_t length);

}  // namespace OSS
}  // namespace CloudStore
