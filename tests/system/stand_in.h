// Running copies of the stand-in terminal for the tests that stop or launch the terminal.
#pragma once

#include <windows.h>

#include <string>

// The built stand-in terminal, as the test command passes it in NORVANTIS_STAND_IN.
std::string StandInProgram();
// Copies the stand-in terminal to `folder` + "\" + `fileName`.
bool InstallStandIn(const std::string& folder, const std::string& fileName);

// What a stand-in recorded about its start: process id, command line and working folder (UTF-8).
struct StandInRecord {
    unsigned long pid = 0;
    std::string command;
    std::string folder;
};
// Waits up to 20 s for the record at `path` to appear and reads it.
bool WaitForRecord(const std::string& path, StandInRecord& record);

// One stand-in started by the test from `folder` + "\" + `fileName`; ended when it goes out of scope.
class RunningStandIn {
public:
    RunningStandIn(const std::string& folder, const std::string& fileName);
    ~RunningStandIn();
    RunningStandIn(const RunningStandIn&) = delete;
    RunningStandIn& operator=(const RunningStandIn&) = delete;

    // Started, and its record written (so its modules are loaded).
    bool Started() const { return started_; }
    bool Running() const;
    DWORD Id() const { return info_.dwProcessId; }
    DWORD ExitCode() const;

private:
    PROCESS_INFORMATION info_ = {};
    bool started_ = false;
};
