// A stand-in for the trading terminal: records how it was started, then waits until it is ended.
// Tests and the demo release install it as "norvantis v9.5.exe".
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), bytes, nullptr, nullptr);
    return out;
}

std::wstring CurrentFolder() {
    const DWORD units = GetCurrentDirectoryW(0, nullptr);
    std::wstring folder(units, L'\0');
    folder.resize(GetCurrentDirectoryW(units, folder.data()));
    return folder;
}

std::wstring RecordPath() {
    const DWORD units = GetEnvironmentVariableW(L"NORVANTIS_STAND_IN_RECORD", nullptr, 0);
    if (units <= 1) return L"stand-in.txt";
    std::wstring path(units, L'\0');
    path.resize(GetEnvironmentVariableW(L"NORVANTIS_STAND_IN_RECORD", path.data(), units));
    return path;
}

// Written whole under a temporary name and then renamed, so that a reader polling for the record
// never sees half of it.
bool WriteRecord(const std::wstring& path, const std::string& record) {
    const std::wstring partial = path + L".partial";
    HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
    CloseHandle(file);
    if (!ok || written != record.size()) return false;
    return MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

}  // namespace

int main() {
    const std::string record = "pid=" + std::to_string(GetCurrentProcessId()) + "\n" +
                               "command=" + Utf8(GetCommandLineW()) + "\n" +
                               "folder=" + Utf8(CurrentFolder()) + "\n";
    const std::wstring path = RecordPath();
    if (!WriteRecord(path, record)) {
        std::fprintf(stderr, "stand-in terminal: cannot write %s (error %lu)\n", Utf8(path).c_str(), GetLastError());
        return 1;
    }
    std::printf("Norvantis v9.5 stand-in terminal, process %lu: waiting until it is ended.\n", GetCurrentProcessId());
    std::fflush(stdout);
    for (;;) Sleep(INFINITE);
}
