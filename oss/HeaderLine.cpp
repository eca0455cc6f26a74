/*
 * Splits a raw header line into name and value at the first colon, trimming leading blanks and
 * tabs and trailing CR/LF from the value only. For example "Content-Length:\t12\r\n" gives
 * "Content-Length" and "12"; blanks around the name are kept.
 */
#include "HeaderLine.h"

#include <cstring>

namespace CloudStore {
namespace OSS {

bool SplitHeaderLine(const char* data, std::size_t length, std::string& name, std::string& value)
{
    const auto* colon = static_cast<const char*>(std::memchr(data, ':', length));
    if (colon == nullptr)
        return false;
    const std::size_t nameLength = static_cast<std::size_t>(colon - data);
    std::size_t begin = nameLength + 1;
    while (begin < length && (data[begin] == ' ' || data[begin] == '\t'))
        ++begin;
    std::size_t end = length;
    // end never passes begin, so a value made only of blanks and line end becomes empty.
    while (end > begin && (data[end - 1] == '\n' || data[end - 1] == '\r'))
        --end;
    name.assign(data, nameLength);
    value.assign(data + begin, end - begin);
    return true;
}

}  // namespace OSS
}  // namespace CloudStore
