/*
 * Finds the path of a shell folder and puts the console user's name into its profile segment.
 * ShellFolderPath asks the shell for the folder's path. ConsoleUserName takes the name from the
 * active console session, or else from the account that owns the shell window.
 * PutConsoleUserIntoPath then splices that name in by counting backslashes. GetConsoleUserFolder
 * runs these steps in that order.
 */
#include "system/console_user_folder.h"

#include <windows.h>
#include <shlobj.h>
#include <wtsapi32.h>

#include <memory>
#include <vector>

namespace {

constexpr int kDesktopDirectory = 16;  // CSIDL_DESKTOPDIRECTORY

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

// Resolves the folder's item list, converts it to a path and frees the list with the shell
// allocator; empty when any step fails.
std::string ShellFolderPath(int identifier) {
    IMalloc* allocator = nullptr;
    if (FAILED(SHGetMalloc(&allocator))) return {};
    std::string path;
    LPITEMIDLIST items = nullptr;
    if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, identifier, &items))) {
        std::vector<char> buffer(65536, '\0');
        if (SHGetPathFromIDListA(items, buffer.data())) path = buffer.data();
        allocator->Free(items);
    }
    allocator->Release();
    return path;
}

// Empty when the console session cannot be queried, as when no session is attached to the console.
std::string SessionUserName() {
    const DWORD session = WTSGetActiveConsoleSessionId();
    LPSTR name = nullptr;
    DWORD bytes = 0;
    if (!WTSQuerySessionInformationA(WTS_CURRENT_SERVER_HANDLE, session, WTSUserName, &name, &bytes)) return {};
    std::string user = name ? name : "";
    WTSFreeMemory(name);
    return user;
}

// Position of the n-th backslash (1-based), or npos.
size_t NthBackslash(const std::string& path, int n) {
    size_t pos = std::string::npos;
    for (int i = 0; i < n; ++i) {
        // Each search starts one past the previous hit, so the hits are successive backslashes.
        pos = path.find('\\', pos == std::string::npos ? 0 : pos + 1);
        if (pos == std::string::npos) break;
    }
    return pos;
}

}  // namespace

std::string ShellOwnerUserName() {
    HWND shell = GetShellWindow();
    if (!shell) return {};
    DWORD pid = 0;
    GetWindowThreadProcessId(shell, &pid);
    UniqueHandle process(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid));
    if (!process) return {};
    HANDLE rawToken = nullptr;
    if (!OpenProcessToken(process.get(), TOKEN_QUERY, &rawToken)) return {};
    UniqueHandle token(rawToken);
    DWORD size = 0;
    // This first call only reports the size the token's user data needs; a zero size means even
    // that failed.
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    if (size == 0) return {};
    std::vector<unsigned char> data(size);
    if (!GetTokenInformation(token.get(), TokenUser, data.data(), size, &size)) return {};
    const auto* tokenUser = reinterpret_cast<const TOKEN_USER*>(data.data());
    char name[260] = {};
    char domain[260] = {};
    DWORD nameSize = sizeof name;
    DWORD domainSize = sizeof domain;
    SID_NAME_USE use;
    if (!LookupAccountSidA(nullptr, tokenUser->User.Sid, name, &nameSize, domain, &domainSize, &use)) return {};
    return name;
}

std::string ConsoleUserName() {
    std::string user = SessionUserName();
    if (user.empty()) user = ShellOwnerUserName();
    return user;
}

void PutConsoleUserIntoPath(int identifier, const std::string& user, std::string& path) {
    // Without a name the shell's own path is better than one with an empty profile segment.
    if (user.empty()) return;
    // "C:\Users\Admin\Desktop" has its second backslash at index 8, so for the desktop with user
    // "bob" the result is "C:\Users\bob\desktop".
    const size_t second = NthBackslash(path, 2);
    if (second == std::string::npos) return;
    if (identifier == kDesktopDirectory) {
        path = path.substr(0, second + 1) + user + "\\desktop";
        return;
    }
    const size_t third = NthBackslash(path, 3);
    if (third == std::string::npos) return;
    // "C:\Users\Admin\AppData\Roaming" has its third backslash at index 14 and becomes
    // "C:\Users\bob\AppData\Roaming".
    path = path.substr(0, second + 1) + user + path.substr(third);
}

void GetConsoleUserFolder(int identifier, std::string& out) {
    out += ShellFolderPath(identifier);
    // The substitution counts backslashes over all of `out`, including any text it held before the
    // append.
    PutConsoleUserIntoPath(identifier, ConsoleUserName(), out);
}
