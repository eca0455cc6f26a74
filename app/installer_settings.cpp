/*
 * Holds the single process-wide settings record and builds its folder paths from the console
 * user's local application data folder and from string resources.
 */
#include "app/installer_settings.h"

#include <windows.h>
#include <shlobj.h>

#include "system/console_user_folder.h"

InstallerSettings& InstallerSettings::Instance() {
    // A function-local static is built once, on first call, and lives until the process ends.
    static InstallerSettings settings;
    return settings;
}

std::string LoadResourceString(int id) {
    // The zero-filled buffer makes a missing resource, which copies nothing, come back as an empty
    // string.
    char buffer[260] = {};
    LoadStringA(GetModuleHandleW(nullptr), static_cast<UINT>(id), buffer, sizeof buffer);
    return buffer;
}

void InstallerSettings::DeriveFolders() {
    std::string localAppData;
    GetConsoleUserFolder(CSIDL_LOCAL_APPDATA, localAppData);
    DeriveFoldersFrom(localAppData, LoadResourceString(IDS_PRODUCT_NAME));
}

void InstallerSettings::DeriveFoldersFrom(const std::string& localAppData, const std::string& productName) {
    dependencyFolder = localAppData + "\\" + kDependencyFolderName;
    // With local data folder L, product name P and company code C, installFolder is L\PCv9.5 and
    // stagingFolder is L\PCv9.5temp.
    installFolderName = productName.empty() ? kDefaultProductName : productName;
    installFolderName += LoadResourceString(IDS_COMPANY_CODE);
    installFolderName += kVersionLine;
    installFolder = localAppData + "\\" + installFolderName;
    // A sibling of the installation folder, not a subfolder: the name just gets "temp" appended.
    stagingFolder = installFolder + "temp";
}
