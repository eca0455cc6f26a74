// Narrow paths hold ANSI code-page bytes (GBK). The trail byte of a double-byte character may be
// 0x5C, so a backslash byte is a separator only where a character starts.
#pragma once

#include <string>
#include <vector>

// Position of the last `\` or `/` that starts a character; npos when there is none.
size_t FindLastSeparator(const std::string& path);
bool EndsWithSeparator(const std::string& path);
// The components between separators, empty ones dropped.
std::vector<std::string> SplitPath(const std::string& path);
