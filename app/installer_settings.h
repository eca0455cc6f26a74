// The one process-wide record of the installer's strings and user-interface language.
// Narrow strings hold code page 936 bytes.
#pragma once

#include <string>

struct InstallerSettings {
    std::string companyCode;
    std::string brandName;
    std::string installFolder;
    std::string stagingFolder;
    std::string dependencyFolder;
    std::string installFolderName;
    int uiLanguage = 0;
    std::string installedVersion;

    static InstallerSettings& Instance();

    // Fills the folders from the console user's local application data folder. Called once, when
    // the dialog's window is created.
    void DeriveFolders();
    // The folder rule on its own, for a given local application data folder and resource 107.
    void DeriveFoldersFrom(const std::string& localAppData, const std::string& productName);
};

// Resource ids of the installer's string table.
enum : int {
    IDS_COMPANY_CODE = 103,
    IDS_BRAND_SIMPLIFIED = 104,
    IDS_BRAND_TRADITIONAL = 105,
    IDS_BRAND_ENGLISH = 106,
    IDS_PRODUCT_NAME = 107,
};

constexpr const char kDefaultProductName[] = "NOrvantis";
constexpr const char kDependencyFolderName[] = "NOrvantisDependBaseV9.5";
constexpr const char kVersionLine[] = "v9.5";

// Loads string resource `id` of the running executable as LoadStringA gives it (system ANSI code
// page, at most 259 bytes); empty when absent.
std::string LoadResourceString(int id);
