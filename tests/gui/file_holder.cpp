// Holds a file open without sharing, as a program that uses it would, for the GUI tests:
// file_holder PATH RELEASE_FLAG
// Creates PATH (its folder must exist), keeps it open with no sharing, writes
// PATH.held once it holds it, and lets go when RELEASE_FLAG exists.
#include <windows.h>
#include <shellapi.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argc < 3) return 2;
    const HANDLE file = CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    const std::wstring held = std::wstring(argv[1]) + L".held";
    const HANDLE marker = CreateFileW(held.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(marker);
    while (GetFileAttributesW(argv[2]) == INVALID_FILE_ATTRIBUTES) Sleep(50);
    CloseHandle(file);
    LocalFree(argv);
    return 0;
}
