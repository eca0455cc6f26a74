// Stopping a copy of the terminal that runs from the installation folder, before its files are
// replaced.
#pragma once

// Finds the first process whose file name equals `executableName` ignoring case and whose main
// module is exactly `installFolder` + "\" + `executableName` (case-sensitive), terminates it, waits
// for it to end (at most 5 s) and then pauses 2.5 s more. Returns 0 in every case; with no such
// process it returns at once.
int StopRunningInstance(const wchar_t* executableName);

// The pause after a stop (milliseconds). Tests replace it so that they do not wait.
using PauseFunction = void (*)(unsigned long milliseconds);
extern PauseFunction g_pauseAfterStop;
