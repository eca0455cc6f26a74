#include "app/path_repair.h"

#include <windows.h>

#include <cstdlib>
#include <vector>

#include "app/code_page.h"

namespace {

constexpr DWORD kPathBufferUnits = 65536;
constexpr size_t kMaxSystemFolderUnits = 1024;

std::wstring ReadPath() {
    std::vector<wchar_t> buffer(kPathBufferUnits);
    for (;;) {
        const DWORD length = GetEnvironmentVariableW(L"path", buffer.data(), static_cast<DWORD>(buffer.size()));
        // Too small: nothing was copied and `length` is the size needed, terminator included.
        if (length < buffer.size()) return std::wstring(buffer.data(), length);
        buffer.resize(length);
    }
}

}  // namespace

std::wstring PathWithSystemFolder(std::wstring path, const char* systemRoot) {
    if (!path.empty() && path.back() != L';') path += L';';
    const std::wstring systemFolder = WidenGbk(std::string(systemRoot) + "\\system32;");
    if (systemFolder.size() < kMaxSystemFolderUnits) path += systemFolder;
    return path;
}

void RepairPath() {
    const std::wstring path = ReadPath();
    // The runtime library's narrow environment, as the rest of the installer reads it.
    const char* systemRoot = getenv("SystemRoot");
    if (!systemRoot) return;
    SetEnvironmentVariableW(L"Path", PathWithSystemFolder(path, systemRoot).c_str());
}
