/*
 * Starts the installed terminal in a new console. The command and the folder are both widened
 * within 2048 units before CreateProcessW is tried.
 */
#include "system/launch_terminal.h"

#include <windows.h>

#include <string>

#include "app/installer_settings.h"
#include "system/bounded_widen.h"

namespace {
constexpr size_t kBufferUnits = 2048;
}

bool LaunchTerminal() {
    const std::string& folder = InstallerSettings::Instance().installFolder;
    // The quotes keep the file name with its blank together as the program.
    const std::string command = "\"" + folder + "\\" + kTerminalFileName + "\" end";
    std::wstring wideCommand;
    std::wstring wideFolder;
    if (!WidenWithin(command, kBufferUnits, wideCommand) || !WidenWithin(folder, kBufferUnits, wideFolder)) {
        return false;
    }

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process = {};
    // CreateProcessW may write into its command-line buffer, so it gets the string's writable
    // data.
    if (!CreateProcessW(nullptr, wideCommand.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr,
                        wideFolder.c_str(), &startup, &process)) {
        return false;
    }
    // Both handles are closed at once: the installer neither waits for the terminal nor keeps
    // track of it.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}
