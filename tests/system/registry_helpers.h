// Reading registry values back, capturing the install log, and keys made unwritable for a while.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// A REG_SZ value as stored: its UTF-16 text without a terminator, and its byte count. The registry
// adds the terminator that follows the counted bytes of a string value (as Windows does), so the
// count may include it although the installer does not count it.
struct StoredText {
    bool found = false;
    DWORD type = 0;
    DWORD bytes = 0;
    std::wstring text;
};
StoredText ReadText(HKEY root, const std::string& path, const wchar_t* name);
bool KeyExists(HKEY root, const std::string& path);

// Opens a fresh install log for the duration of a test and answers its message texts.
class CapturedLog {
public:
    CapturedLog();
    ~CapturedLog();
    // The texts written so far, without their time prefix and line end.
    std::vector<std::string> Lines();

private:
    std::string path_;
};

// A key (created when missing, with `options` such as REG_OPTION_VOLATILE) whose security is
// replaced by `sddl` until the object goes: "D:P(A;;KR;;;WD)" allows reading only; the owner keeps
// its implicit rights, so "O:SYD:P" hands the key to the system account to deny everything. The old
// owner and list are put back through a handle opened before the change. A null `sddl` leaves the
// security as it is.
class LockedKey {
public:
    LockedKey(HKEY root, const std::string& path, const wchar_t* sddl, DWORD options = 0);
    ~LockedKey();
    LockedKey(const LockedKey&) = delete;
    LockedKey& operator=(const LockedKey&) = delete;
    bool Locked() const { return locked_; }

private:
    HKEY key_ = nullptr;
    SECURITY_INFORMATION parts_ = 0;
    std::vector<BYTE> original_;
    bool locked_ = false;
};
