// The install log: one GBK text file with a time-stamped line per step and per error, and the
// folder creation that the log and the downloads need.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

// The open log, or null. Whoever opens it stores it here; whoever closes it sets it back to null.
extern FILE* InstallLogFile;

// Appends one line to the open log and flushes it; does nothing without a log or text.
void WriteInstallLog(const char* text);
// "[hh:mm:ss mmm]\t\t" + text + "\r\n".
std::string FormatInstallLogLine(const SYSTEMTIME& time, const char* text);
// Closes the log if it is open.
void CloseInstallLog();

// Creates every missing folder named by a prefix of `path` that ends in a backslash; the last
// component is never created. Shows the "提示" box with the folder that could not be created and
// answers false; a path too long for the platform's limit is refused the same way.
bool MakeParentFolders(const char* path);

// Shows the folder-creation failure to the user. Tests replace it so that nothing waits for a click.
using FolderErrorBox = void (*)(const char* path);
extern FolderErrorBox g_showFolderError;
void ShowFolderErrorBox(const char* path);
