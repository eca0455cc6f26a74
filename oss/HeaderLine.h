#pragma once

#include <cstddef>
#include <string>

namespace CloudStore {
namespace OSS {

// Splits one received header line ("Name: value\r\n") at its first colon.
// The blank after the colon is optional and the value may be empty; the line end
// is not part of the value. False for a line without a colon.
bool SplitHeaderLine(const char* data, std::size_t length, std::string& name, std::string& value);

}  // namespace OSS
}  // namespace CloudStore
