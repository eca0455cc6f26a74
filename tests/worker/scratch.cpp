/*
 * Filesystem helpers for the worker tests, built on plain ANSI Win32 and stream calls. FreshFolder
 * clears any leftover folder of the same process id and test name with RemoveTree before creating
 * it, so each run starts empty. WriteFile and ReadFile move raw bytes in binary mode. HeldOpen
 * keeps its handle until destruction.
 */
#include "scratch.h"

#include <io.h>

#include <fstream>
#include <iterator>

#include "app/code_page.h"

std::string FreshFolder(const std::string& name) {
    char temp[MAX_PATH] = {};
    GetTempPathA(sizeof temp, temp);
    const std::string folder =
        std::string(temp) + "norvantis-worker-" + std::to_string(GetCurrentProcessId()) + "-" + name;
    RemoveTree(folder);
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

bool Exists(const std::string& path) { return _access(path.c_str(), 0) == 0; }

void WriteFile(const std::string& path, const std::string& bytes) {
    // The search starts at index 3 to step past a drive root such as C:\. For C:\t\a\f.txt it
    // creates C:\t and then C:\t\a; a folder that already exists only fails that call.
    for (size_t slash = path.find_first_of("\\/", 3); slash != std::string::npos;
         slash = path.find_first_of("\\/", slash + 1))
        CreateDirectoryA(path.substr(0, slash).c_str(), nullptr);
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void RemoveTree(const std::string& path) {
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((path + "\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = entry.cFileName;
            if (name == "." || name == "..") continue;
            const std::string child = path + "\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(child);
            } else {
                // Clearing the attributes first lets a read-only file be deleted.
                SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(child.c_str());
            }
        } while (FindNextFileA(find, &entry));
        FindClose(find);
    }
    // When path names a plain file, the folder removal fails and the file is deleted instead.
    if (!RemoveDirectoryA(path.c_str())) DeleteFileA(path.c_str());
}

// Backup semantics let the call open a folder as well as a file. A failed open leaves
// INVALID_HANDLE_VALUE, which Holding reports and the destructor skips.
HeldOpen::HeldOpen(const std::string& path)
    : handle_(CreateFileW(WidenGbk(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)) {}

HeldOpen::~HeldOpen() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
}
