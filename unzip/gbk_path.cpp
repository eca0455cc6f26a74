/*
 * Scans narrow paths byte by byte, stepping over the trail byte of every double-byte character, so
 * only separators that start a character are reported. FindLastSeparator, EndsWithSeparator and
 * SplitPath all rest on that one scan.
 */
#include "unzip/gbk_path.h"

#include <windows.h>

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Calls visit(position) for every separator that starts a character.
template <typename Visit>
void ForEachSeparator(const std::string& path, Visit visit) {
    for (size_t i = 0; i < path.size(); ++i) {
        if (IsDBCSLeadByte(static_cast<BYTE>(path[i])) && i + 1 < path.size()) {
            ++i;
        } else if (IsSeparator(path[i])) {
            visit(i);
        }
    }
}

}  // namespace

size_t FindLastSeparator(const std::string& path) {
    size_t last = std::string::npos;
    ForEachSeparator(path, [&](size_t i) { last = i; });
    return last;
}

bool EndsWithSeparator(const std::string& path) {
    // A path whose last byte is the trail byte 0x5C of a double-byte character does not count as
    // ending in a separator.
    return !path.empty() && FindLastSeparator(path) == path.size() - 1;
}

std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    // Empty runs are dropped because end is not past start: "C:\\a\\\\b\\" splits into "C:", "a"
    // and "b".
    auto take = [&](size_t end) {
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    };
    ForEachSeparator(path, take);
    take(path.size());
    return parts;
}
