#include "unzip/create_folder_tree.h"

#include <windows.h>

#include "unzip/gbk_path.h"

namespace {

bool IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

bool CreateFolderTree(const char* path) {
    if (!path) return false;
    const std::vector<std::string> parts = SplitPath(path);
    if (parts.size() < 2) return true;

    std::string folder = parts[0];
    for (size_t i = 1; i < parts.size(); ++i) folder += '\\' + parts[i];
    // Every entry of a package asks for its folders again; most of them exist already.
    if (IsFolder(folder)) return true;

    folder = parts[0];
    for (size_t i = 1; i < parts.size(); ++i) {
        folder += '\\' + parts[i];
        if (CreateDirectoryA(folder.c_str(), nullptr)) continue;
        // A file of that name also answers "already exists", and no folder can be made below it.
        if (GetLastError() != ERROR_ALREADY_EXISTS || !IsFolder(folder)) return false;
    }
    return true;
}
