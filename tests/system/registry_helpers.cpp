/*
 * Helpers shared by the registry and shortcut tests. ReadText and KeyExists read back what the
 * installer stored. CapturedLog points the installer's global log file at a fresh file and strips
 * the time prefix from its lines. LockedKey replaces a key's security for the life of the object
 * and restores it through the handle it opened first.
 */
#include "tests/system/registry_helpers.h"

#include <sddl.h>

#include <cwchar>
#include <sstream>

#include "install/install_log.h"
#include "tests/support/scratch.h"

StoredText ReadText(HKEY root, const std::string& path, const wchar_t* name) {
    StoredText stored;
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return stored;
    DWORD bytes = 0;
    // This first query passes no buffer, so it only fills in the type and the size in bytes.
    if (RegQueryValueExW(key, name, nullptr, &stored.type, nullptr, &bytes) == ERROR_SUCCESS) {
        // One wide character more than the reported size, so an odd byte count or a value without
        // a terminator still fits.
        std::wstring data(bytes / sizeof(wchar_t) + 1, L'\0');
        DWORD read = bytes;
        if (RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()), &read) ==
            ERROR_SUCCESS) {
            stored.found = true;
            stored.bytes = read;
            data.resize(read / sizeof(wchar_t));
            // Drops one trailing terminator; a value stored with 0 bytes keeps an empty text while
            // found is still true.
            if (!data.empty() && data.back() == L'\0') data.pop_back();
            stored.text = data;
        }
    }
    RegCloseKey(key);
    return stored;
}

bool KeyExists(HKEY root, const std::string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

CapturedLog::CapturedLog() {
    path_ = FreshFolder("log") + "\\install.log";
    // Any log already open is closed before InstallLogFile is replaced, so its lines do not mix
    // with the captured ones.
    CloseInstallLog();
    fopen_s(&InstallLogFile, path_.c_str(), "wb");
}

CapturedLog::~CapturedLog() {
    CloseInstallLog();
    // The log's folder is the one FreshFolder made, that is everything before the last backslash.
    RemoveTree(path_.substr(0, path_.rfind('\\')));
}

std::vector<std::string> CapturedLog::Lines() {
    // Buffered lines are flushed so that the read below sees them.
    if (InstallLogFile) fflush(InstallLogFile);
    std::vector<std::string> lines;
    std::istringstream in(ReadWholeFile(path_));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The text after the first double tab is the message; a line without one is kept whole.
        const size_t tabs = line.find("\t\t");
        lines.push_back(tabs == std::string::npos ? line : line.substr(tabs + 2));
    }
    return lines;
}

namespace {

// Handing a key to another owner needs the restore privilege, which an administrator holds but
// has not enabled.
void EnableRestorePrivilege() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return;
    TOKEN_PRIVILEGES privileges = {};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (LookupPrivilegeValueW(nullptr, L"SeRestorePrivilege", &privileges.Privileges[0].Luid)) {
        AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    }
    CloseHandle(token);
}

}  // namespace

LockedKey::LockedKey(HKEY root, const std::string& path, const wchar_t* sddl, DWORD options) {
    if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, options, KEY_ALL_ACCESS, nullptr, &key_, nullptr) !=
        ERROR_SUCCESS) {
        key_ = nullptr;
        return;
    }
    // Without sddl the key is only created; parts_ stays 0, so the destructor restores nothing.
    if (!sddl) {
        locked_ = true;
        return;
    }
    parts_ = DACL_SECURITY_INFORMATION;
    // An owner part needs the restore privilege, and it adds the owner to what is saved and later
    // restored.
    if (wcsncmp(sddl, L"O:", 2) == 0) {
        EnableRestorePrivilege();
        parts_ |= OWNER_SECURITY_INFORMATION;
    }
    DWORD size = 0;
    // This call passes no buffer and only reports the size needed.
    RegGetKeySecurity(key_, parts_, nullptr, &size);
    original_.resize(size);
    // If saving the old security fails, locked_ stays false and the key is left unchanged.
    if (RegGetKeySecurity(key_, parts_, original_.data(), &size) != ERROR_SUCCESS) return;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr)) return;
    locked_ = RegSetKeySecurity(key_, parts_, descriptor) == ERROR_SUCCESS;
    // The descriptor was allocated by the conversion call and is freed with LocalFree.
    LocalFree(descriptor);
}

LockedKey::~LockedKey() {
    if (!key_) return;
    if (locked_ && parts_) RegSetKeySecurity(key_, parts_, original_.data());
    RegCloseKey(key_);
}
