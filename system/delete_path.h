// Silent removal of a file or a whole folder tree through the shell's delete operation.
#pragma once

#include <string>

// Removes the file or folder tree at `path` (narrow, code page 936) for good, without asking and
// without any dialog. True when the shell reported success. "/" separators are accepted. An empty
// path, or one with the wildcards "*" or "?", is refused: the shell would read those as "the current
// folder" or as a pattern matching other items.
bool DeletePath(const std::string& path);
