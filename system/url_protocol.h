// The URL scheme whose links start the installed terminal.
#pragma once

#include <string>

struct InstallerSettings;

// "NOrvantis" + company code.
std::string UrlSchemeName(const InstallerSettings& settings);

// Opens or creates the scheme key under HKEY_CLASSES_ROOT and writes "URL Protocol", the default
// value, DefaultIcon and shell\open\command. Logs "URL Schemes: Start", then either one failure line
// (and stops there) or "URL Schemes: Finish".
void RegisterUrlProtocol();
