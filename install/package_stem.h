// Whether a package name from summary.ini may become a file name and an object key.
#pragma once

// True for a non-empty name that stays a single file name in the staging folder and a single key
// below fix/ or quant/: no path separators, drive colons, wildcards or other characters a Windows
// file name cannot hold, no "..", no control characters.
bool IsUsablePackageStem(const char* stem);
