// The installer's own PATH gets the system folder appended, so that the programs and libraries it
// loads or starts later are found even when the inherited PATH lacks it.
#pragma once

#include <string>

// `path` with ";" added unless it is empty or already ends in one, then `systemRoot` (GBK bytes)
// followed by "\system32;". A system folder of 1,024 UTF-16 units or more is not added.
std::wstring PathWithSystemFolder(std::wstring path, const char* systemRoot);

// Rewrites the process's PATH as above, taking SystemRoot from the runtime library's environment;
// without SystemRoot the environment is left as it is. A PATH of any length is carried over whole.
void RepairPath();
