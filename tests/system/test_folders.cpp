/*
 * Scratch folders for the system tests. FreshFolder names a folder under the temporary folder
 * after the process id and the test name, and empties it. RemoveTree deletes files and trees with
 * plain file calls, trying again while a process that was just ended still holds them.
 */
#include "tests/system/test_folders.h"

#include <windows.h>

#include <fstream>
#include <iterator>

std::string FreshFolder(const std::string& name) {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    // For process 42 and name "launch", this gives the temp path, the fixed prefix and then
    // "42-launch".
    std::string folder = std::string(temp) + "norvantis-system-" + std::to_string(GetCurrentProcessId()) + "-" + name;
    // A folder left by an earlier process with the same id is cleared first.
    RemoveTree(folder);
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

namespace {

void RemoveTreeOnce(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    // Clearing the read-only attribute first lets DeleteFileA and RemoveDirectoryA go through.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        DeleteFileA(path.c_str());
        return;
    }
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((path + "\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = entry.cFileName;
            // Skips . and .. and removes children depth first, so the folder is empty by the time
            // RemoveDirectoryA runs.
            if (name != "." && name != "..") RemoveTreeOnce(path + "\\" + name);
        } while (FindNextFileA(find, &entry));
        FindClose(find);
    }
    RemoveDirectoryA(path.c_str());
}

}  // namespace

void RemoveTree(const std::string& path) {
    // A process that was just ended may hold its program file and folder for a moment longer.
    for (int attempt = 0; attempt < 50 && Exists(path); ++attempt) {
        // The first pass runs at once and later passes wait 100 ms each, for up to 50 passes while
        // the path still exists.
        if (attempt > 0) Sleep(100);
        RemoveTreeOnce(path);
    }
}
