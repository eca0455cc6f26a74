#include "system/running_instance.h"

#include <windows.h>
#include <tlhelp32.h>

#include <memory>
#include <string>
#include <type_traits>

#include "app/installer_settings.h"

namespace {

constexpr int kFolderUnits = 2046;
constexpr DWORD kExitWaitMs = 5000;
constexpr DWORD kPauseAfterStopMs = 2500;

void SleepPause(unsigned long milliseconds) { Sleep(milliseconds); }

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

UniqueHandle Snapshot(DWORD flags, DWORD processId) {
    HANDLE snapshot = CreateToolhelp32Snapshot(flags, processId);
    return UniqueHandle(snapshot == INVALID_HANDLE_VALUE ? nullptr : snapshot);
}

// The installation folder in UTF-16, empty when it would not fit the folder buffer.
std::wstring WideInstallFolder() {
    const std::string& folder = InstallerSettings::Instance().installFolder;
    const int units = MultiByteToWideChar(936, 0, folder.c_str(), -1, nullptr, 0);
    if (units <= 0 || units > kFolderUnits) return {};
    std::wstring wide(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(936, 0, folder.c_str(), -1, wide.data(), units);
    wide.resize(static_cast<size_t>(units) - 1);
    return wide;
}

bool RunsFrom(DWORD processId, const std::wstring& expectedPath) {
    UniqueHandle modules = Snapshot(TH32CS_SNAPMODULE, processId);
    if (!modules) return false;
    MODULEENTRY32W module = {};
    module.dwSize = sizeof module;
    if (!Module32FirstW(modules.get(), &module)) return false;
    return expectedPath == module.szExePath;
}

void Stop(DWORD processId) {
    // Waiting on the handle needs SYNCHRONIZE besides the right to terminate; without it the wait
    // fails at once instead of letting the process end.
    UniqueHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId));
    if (process) {
        TerminateProcess(process.get(), 0);
        WaitForSingleObject(process.get(), kExitWaitMs);
    }
    // The pause follows every match, also one that could not be opened: whatever still holds files
    // of the installation gets the same time to let go of them.
    g_pauseAfterStop(kPauseAfterStopMs);
}

}  // namespace

PauseFunction g_pauseAfterStop = SleepPause;

int StopRunningInstance(const wchar_t* executableName) {
    const std::wstring name = executableName;
    const std::wstring expectedPath = WideInstallFolder() + L"\\" + name;

    DWORD match = 0;
    bool found = false;
    {
        UniqueHandle processes = Snapshot(TH32CS_SNAPPROCESS, 0);
        if (!processes) return 0;
        PROCESSENTRY32W entry = {};
        entry.dwSize = sizeof entry;
        for (BOOL more = Process32FirstW(processes.get(), &entry); more && !found;
             more = Process32NextW(processes.get(), &entry)) {
            if (_wcsicmp(entry.szExeFile, name.c_str()) != 0) continue;
            if (RunsFrom(entry.th32ProcessID, expectedPath)) {
                match = entry.th32ProcessID;
                found = true;
            }
        }
    }
    if (found) Stop(match);
    return 0;
}
