#include "tests/system/stand_in.h"

#include <cstdlib>
#include <sstream>

#include "app/code_page.h"
#include "tests/support/scratch.h"

std::string StandInProgram() {
    const char* program = std::getenv("NORVANTIS_STAND_IN");
    // Empty when the variable is unset, which the tests treat as a setup error.
    return program ? program : "";
}

bool InstallStandIn(const std::string& folder, const std::string& fileName) {
    // FALSE lets the copy overwrite a file already there.
    return CopyFileA(StandInProgram().c_str(), (folder + "\\" + fileName).c_str(), FALSE) != 0;
}

bool WaitForRecord(const std::string& path, StandInRecord& record) {
    // 400 polls of 50 ms give 20 s in all; after a timeout the read returns an empty text and the
    // result is false.
    for (int i = 0; i < 400 && !Exists(path); ++i) Sleep(50);
    std::istringstream lines(ReadWholeFile(path));
    std::string line;
    while (std::getline(lines, line)) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (key == "pid") record.pid = std::strtoul(value.c_str(), nullptr, 10);
        if (key == "command") record.command = value;
        if (key == "folder") record.folder = value;
    }
    // Lines without = and unknown keys are skipped; success needs a non-zero pid.
    return record.pid != 0;
}

RunningStandIn::RunningStandIn(const std::string& folder, const std::string& fileName) {
    static int serial = 0;
    // The serial gives each copy in a process its own record file, for example record-1.txt and
    // then record-2.txt.
    const std::string recordPath = folder + "\\record-" + std::to_string(++serial) + ".txt";
    // The variable is set only around CreateProcessW, because the child takes its environment at
    // that point; clearing it afterwards keeps later launches from writing to this record.
    SetEnvironmentVariableA("NORVANTIS_STAND_IN_RECORD", recordPath.c_str());
    // The path is quoted because the folder may contain blanks.
    std::wstring command = L"\"" + WidenGbk(folder + "\\" + fileName) + L"\"";
    const std::wstring wideFolder = WidenGbk(folder);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    const bool created = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                                        wideFolder.c_str(), &startup, &info_) != 0;
    SetEnvironmentVariableA("NORVANTIS_STAND_IN_RECORD", nullptr);
    StandInRecord record;
    // Requiring matching pids keeps another copy's record from counting.
    started_ = created && WaitForRecord(recordPath, record) && record.pid == info_.dwProcessId;
}

RunningStandIn::~RunningStandIn() {
    // hProcess stays null when creation failed, so there is nothing to end or close.
    if (!info_.hProcess) return;
    if (Running()) {
        TerminateProcess(info_.hProcess, 1);
        WaitForSingleObject(info_.hProcess, 5000);
    }
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
}

bool RunningStandIn::Running() const { return info_.hProcess && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT; }

DWORD RunningStandIn::ExitCode() const {
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(info_.hProcess, &code);
    return code;
}
