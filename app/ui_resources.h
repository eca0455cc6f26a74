// Start-up initialisation of the installer settings and of the drawing objects every window shares.
#pragma once

#include <windows.h>

#include <string>

extern HBRUSH g_hWhiteBrush;
extern HFONT g_hFontSmall;   // status line, percentage, caption title
extern HFONT g_hFontButton;  // button label
extern HFONT g_hFontLarge;   // company code, please-wait line

// Creates the shared brush and fonts and fills companyCode, uiLanguage and brandName.
void InitUiResources();
// Deletes what InitUiResources created.
void ReleaseUiResources();

// Hong Kong Chinese reads the Traditional texts; every other id is kept as it is.
int MapUiLanguage(LANGID language);
// The brand name for a language, from the running executable's string table.
std::string LoadBrandName(int uiLanguage);
