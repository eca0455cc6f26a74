/*
 * Keeps test scratch folders under the temp directory, one root per process id. FreshFolder and
 * ScratchFolder create an emptied subfolder, and a global test environment removes the whole root
 * when the test program ends. RemoveTree repeats the removal, up to 50 times and 100 ms apart,
 * until the path is gone. WriteWholeFile creates any parent folders first, and HeldOpen keeps a
 * handle open on a path while it lives.
 */
#include "tests/support/scratch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/code_page.h"

namespace {

const std::string& ScratchRoot() {
    // The root is computed once on first use, so every call in the process sees the same path. The
    // process id keeps separate test processes apart.
    static const std::string root = [] {
        char temp[MAX_PATH] = {};
        GetTempPathA(sizeof temp, temp);
        return std::string(temp) + "norvantis-tests-" + std::to_string(GetCurrentProcessId());
    }();
    return root;
}

class RemoveScratchRoot : public testing::Environment {
public:
    void TearDown() override { RemoveTree(ScratchRoot()); }
};
// The environment is registered during static initialisation, so gtest runs its TearDown after all
// tests.
testing::Environment* const g_removeScratchRoot = testing::AddGlobalTestEnvironment(new RemoveScratchRoot);

void RemoveTreeOnce(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    // Attributes such as read-only are cleared first, because they can stop the delete.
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
            // The "." and ".." entries are skipped, because following them would recurse without
            // end.
            if (name != "." && name != "..") RemoveTreeOnce(path + "\\" + name);
        } while (FindNextFileA(find, &entry));
        FindClose(find);
    }
    // The folder goes last, after its contents. If anything inside survived, this fails and
    // RemoveTree tries again.
    RemoveDirectoryA(path.c_str());
}

}  // namespace

std::string FreshFolder(const std::string& name) {
    CreateDirectoryA(ScratchRoot().c_str(), nullptr);
    const std::string folder = ScratchRoot() + "\\" + name;
    // Anything left under the same name is removed first, so the folder starts empty.
    RemoveTree(folder);
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFile(const std::string& path) { return Exists(path) && !IsFolder(path); }

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
    // Split in UTF-16: a GBK character's trail byte may be a backslash.
    const std::wstring wide = WidenGbk(path);
    // The search starts at index 3 to pass the drive root. Each later separator ends a parent
    // folder, created in turn, and a folder that already exists simply fails to be created.
    for (size_t slash = wide.find_first_of(L"\\/", 3); slash != std::wstring::npos;
         slash = wide.find_first_of(L"\\/", slash + 1))
        CreateDirectoryW(wide.substr(0, slash).c_str(), nullptr);
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void RemoveTree(const std::string& path) {
    // At most 50 attempts with 100 ms sleeps between them, so roughly five seconds at most.
    for (int attempt = 0; attempt < 50 && Exists(path); ++attempt) {
        if (attempt > 0) Sleep(100);
        RemoveTreeOnce(path);
    }
}

ScratchFolder::ScratchFolder(const std::string& name) : path_(FreshFolder(name)) {}

ScratchFolder::~ScratchFolder() { RemoveTree(path_); }

// FILE_FLAG_BACKUP_SEMANTICS allows a folder to be opened as well as a file. The share mode leaves
// out delete, so the path cannot be removed while held.
HeldOpen::HeldOpen(const std::string& path)
    : handle_(CreateFileW(WidenGbk(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)) {}

HeldOpen::~HeldOpen() {
    // A failed open leaves INVALID_HANDLE_VALUE, which must not be closed.
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
}
