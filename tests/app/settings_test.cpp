/*
 * Tests the installer settings. It covers the language id mapping and the brand name chosen per
 * language. It runs InitUiResources and ReleaseUiResources against the shared settings and the
 * font and brush globals. It also checks the folder names derived from a local-data path. Brand
 * expectations are GBK bytes, so a Big5 resource entry must be converted before it can match.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/installer_settings.h"
#include "app/ui_resources.h"
#include "system/console_user_folder.h"

namespace {

// GBK bytes of the test resource's brand names (see test_strings.rc).
const std::string kSimplifiedBrand = "\xCC\xD4\xC1\xD6\xCA\xB1\xB4\xFA";    // 淘林时代
const std::string kTraditionalBrand = "\xCC\xD4\xC1\xD6\xC5\x5F\x9E\xB3";  // 淘林臺灣

TEST(UiLanguage, MapsHongKongToTraditionalAndKeepsEveryOtherId) {
    const struct {
        LANGID read;
        int stored;
    } cases[] = {{3076, 1028}, {1028, 1028}, {2052, 2052}, {1033, 1033}, {2057, 2057}, {0, 0}};
    for (const auto& c : cases) EXPECT_EQ(MapUiLanguage(c.read), c.stored) << c.read;
}

TEST(UiLanguage, BrandFollowsTheLanguageRule) {
    const struct {
        int language;
        std::string brand;
    } cases[] = {
        {1033, "TaoLin Times"},
        {1028, kTraditionalBrand},  // Big5 in the resource, GBK in the settings
        {2052, kSimplifiedBrand},
        {2057, kSimplifiedBrand},  // English other than 1033 reads the Simplified texts
        {3082, kSimplifiedBrand},
    };
    // Languages other than 1033 and 1028 fall back to the Simplified brand, as 2057 and 3082 show.
    for (const auto& c : cases) EXPECT_EQ(LoadBrandName(c.language), c.brand) << c.language;
}

// CTest runs this once per locale with the language Wine derives from LC_MESSAGES.
TEST(UiLanguage, InitUiResourcesFollowsTheUserLanguage) {
    const char* expected = std::getenv("NORVANTIS_EXPECTED_UI_LANGUAGE");
    // Skipped unless the environment names the expected language, because the language comes from
    // the machine's locale.
    if (!expected) GTEST_SKIP() << "runs only with an expected language";
    InitUiResources();
    const InstallerSettings& settings = InstallerSettings::Instance();
    EXPECT_EQ(settings.uiLanguage, std::atoi(expected));
    EXPECT_EQ(settings.companyCode, "123456");
    // Follows the same rule as the table above: 1033 gives the English text, 1028 the Traditional
    // one, and anything else the Simplified one.
    const std::string expectedBrand = settings.uiLanguage == 1033   ? std::string("TaoLin Times")
                                      : settings.uiLanguage == 1028 ? kTraditionalBrand
                                                                    : kSimplifiedBrand;
    EXPECT_EQ(settings.brandName, expectedBrand);
    EXPECT_NE(g_hFontSmall, nullptr);
    EXPECT_NE(g_hFontButton, nullptr);
    EXPECT_NE(g_hFontLarge, nullptr);
    EXPECT_NE(g_hWhiteBrush, nullptr);
    // Release nulls the handles; only the small font is checked here.
    ReleaseUiResources();
    EXPECT_EQ(g_hFontSmall, nullptr);
}

TEST(Folders, DerivedFromTheLocalAppDataFolder) {
    const struct {
        std::string localAppData;
        std::string product;
        std::string install;
        std::string dependency;
    } cases[] = {
        {"C:\\Users\\trader\\AppData\\Local", "", "C:\\Users\\trader\\AppData\\Local\\NOrvantis123456v9.5",
         "C:\\Users\\trader\\AppData\\Local\\NOrvantisDependBaseV9.5"},
        {"C:\\Users\\trader\\AppData\\Local", "Acme", "C:\\Users\\trader\\AppData\\Local\\Acme123456v9.5",
         "C:\\Users\\trader\\AppData\\Local\\NOrvantisDependBaseV9.5"},
        // A shell that gives nothing: rooted at the current drive.
        {"", "", "\\NOrvantis123456v9.5", "\\NOrvantisDependBaseV9.5"},
    };
    for (const auto& c : cases) {
        InstallerSettings settings;
        // An empty product name selects the default prefix, as the first and third cases show. An
        // empty local-data path leaves a folder rooted at the current drive.
        settings.DeriveFoldersFrom(c.localAppData, c.product);
        EXPECT_EQ(settings.installFolder, c.install);
        // The staging folder is the install folder with "temp" appended, a sibling rather than a
        // subfolder.
        EXPECT_EQ(settings.stagingFolder, c.install + "temp");
        // The dependency folder ignores both the product name and the company code.
        EXPECT_EQ(settings.dependencyFolder, c.dependency);
    }
}

TEST(Folders, DeriveFoldersUsesTheConsoleUsersFolderAndTheDefaultProductName) {
    InstallerSettings settings;
    settings.DeriveFolders();
    std::string localAppData;
    // GetConsoleUserFolder appends to its output, so localAppData starts empty. 28 is the
    // identifier the console-user tests name as the local-data folder.
    GetConsoleUserFolder(28, localAppData);
    ASSERT_FALSE(localAppData.empty());
    EXPECT_EQ(settings.installFolder, localAppData + "\\NOrvantis123456v9.5");
    // installFolderName is the last component alone, without its parent path.
    EXPECT_EQ(settings.installFolderName, "NOrvantis123456v9.5");
    EXPECT_EQ(settings.stagingFolder, localAppData + "\\NOrvantis123456v9.5temp");
}

}  // namespace
