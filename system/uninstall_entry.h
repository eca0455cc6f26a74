// The installed terminal's entry among the installed programs.
#pragma once

#include <windows.h>

#include <string>

// Writes DisplayName, UninstallString, DisplayIcon, DisplayVersion, Publisher and Shortcut into the
// entry key under HKEY_LOCAL_MACHINE, in that order, stopping at the first value that cannot be
// written. Every failure is one install log line; a complete success logs nothing.
void RegisterUninstallEntry();

// "Norvantis_" + company code + "v9.5".
std::string UninstallEntryKeyName();
// The Uninstall key below HKEY_LOCAL_MACHINE, with its trailing backslash: the 32-bit view's node
// on a 64-bit processor (AMD64 or IA64), the plain path otherwise or when the native architecture
// cannot be asked.
const char* UninstallBasePath(bool nativeInfoAvailable, WORD processorArchitecture);

// Writes one REG_SZ value of `bytes` bytes without a terminator: `data` is GBK text when `wide` is
// false, UTF-16 otherwise. Answers the registry's status. Tests replace it to fail a value that the
// registry itself would accept.
using UninstallValueWriter = LSTATUS (*)(HKEY key, const char* name, const void* data, DWORD bytes, bool wide);
extern UninstallValueWriter g_writeUninstallValue;
LSTATUS WriteUninstallValue(HKEY key, const char* name, const void* data, DWORD bytes, bool wide);
