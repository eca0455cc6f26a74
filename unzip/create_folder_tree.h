// Creation of a folder and every missing folder above it.
#pragma once

// Creates each folder of `path` below its first component (normally the drive), accepting `\` and
// `/`, doubled and trailing separators. True when every folder of the path exists afterwards; a
// path of fewer than two components is taken as existing.
bool CreateFolderTree(const char* path);
