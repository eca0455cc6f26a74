/*
 * Creates the white brush and three font sizes that all windows share, and fills the settings'
 * company code, language and brand name from the string table. ReleaseUiResources deletes only the
 * objects that exist and then nulls every handle, so a second release does nothing.
 */
#include "app/ui_resources.h"

#include "app/code_page.h"
#include "app/installer_settings.h"

HBRUSH g_hWhiteBrush = nullptr;
HFONT g_hFontSmall = nullptr;
HFONT g_hFontButton = nullptr;
HFONT g_hFontLarge = nullptr;

namespace {

constexpr LANGID kLanguageEnglish = 1033;
constexpr LANGID kLanguageTraditional = 1028;
constexpr LANGID kLanguageHongKong = 3076;
constexpr size_t kMaxResourceBytes = 259;

// A positive height asks for that cell height in logical units, and width 0 lets the font mapper
// choose the width.
HFONT MakeFont(int height) {
    return CreateFontW(height, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_OUTLINE_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, VARIABLE_PITCH,
                       L"Microsoft Yahei");
}

}  // namespace

int MapUiLanguage(LANGID language) {
    // Only 3076 is remapped, to 1028, so Hong Kong users get the Traditional brand; 2052, for
    // example, passes through unchanged and gets the Simplified one.
    return language == kLanguageHongKong ? kLanguageTraditional : language;
}

std::string LoadBrandName(int uiLanguage) {
    if (uiLanguage == kLanguageEnglish) return LoadResourceString(IDS_BRAND_ENGLISH);
    // Every language other than English and Traditional, Simplified included, gets the Simplified
    // brand.
    if (uiLanguage != kLanguageTraditional) return LoadResourceString(IDS_BRAND_SIMPLIFIED);
    // The Traditional brand is stored as Big5 bytes; the rest of the installer works in GBK.
    std::string brand = NarrowGbk(WidenFrom(950, LoadResourceString(IDS_BRAND_TRADITIONAL)));
    // The conversion can change the byte count, so the result is cut back to the length
    // LoadResourceString itself can return.
    if (brand.size() > kMaxResourceBytes) brand.resize(kMaxResourceBytes);
    return brand;
}

void InitUiResources() {
    g_hWhiteBrush = CreateSolidBrush(RGB(255, 255, 255));
    g_hFontSmall = MakeFont(20);
    g_hFontButton = MakeFont(22);
    g_hFontLarge = MakeFont(27);

    InstallerSettings& settings = InstallerSettings::Instance();
    settings.companyCode = LoadResourceString(IDS_COMPANY_CODE);
    settings.uiLanguage = MapUiLanguage(GetUserDefaultUILanguage());
    settings.brandName = LoadBrandName(settings.uiLanguage);
}

void ReleaseUiResources() {
    for (HGDIOBJ object : {HGDIOBJ(g_hWhiteBrush), HGDIOBJ(g_hFontSmall), HGDIOBJ(g_hFontButton),
                           HGDIOBJ(g_hFontLarge)}) {
        if (object) DeleteObject(object);
    }
    g_hWhiteBrush = nullptr;
    g_hFontSmall = g_hFontButton = g_hFontLarge = nullptr;
}
