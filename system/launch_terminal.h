// Starting the installed terminal once the installation is done.
#pragma once

// The terminal's file name in the installation folder.
constexpr const char kTerminalFileName[] = "norvantis v9.5.exe";

// Starts `installFolder`\norvantis v9.5.exe with the argument "end" in a new console, shown normally,
// with the installation folder as its working folder. True when the process was created; false,
// without trying, when the command line or the folder does not fit 2048 UTF-16 units.
bool LaunchTerminal();
