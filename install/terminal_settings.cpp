/*
 * Writes the company code to the terminal's public settings file and the user-interface language
 * number to its private one, both in the norvantis section of files in the install folder's config
 * directory.
 */
#include "install/terminal_settings.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "app/installer_settings.h"

void WriteTerminalSettings() {
    const InstallerSettings& settings = InstallerSettings::Instance();
    const std::string pub = settings.installFolder + "\\config\\norvantis.Default.pub";
    const std::string pri = settings.installFolder + "\\config\\norvantis.Default.pri";
    WritePrivateProfileStringA("norvantis", "package", settings.companyCode.c_str(), pub.c_str());
    char language[260] = {};
    snprintf(language, sizeof language, "%d", settings.uiLanguage);
    WritePrivateProfileStringA("norvantis", "language", language, pri.c_str());
}
