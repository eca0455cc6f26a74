// The texts the installer's window shows, in English, Simplified and Traditional Chinese.
#pragma once

enum UiTextRow : int {
    UI_TEXT_INSTALL = 0,
    UI_TEXT_FAIL = 6,
    UI_TEXT_OPEN = 7,
    UI_TEXT_INSTALLING = 10,
    UI_TEXT_ROWS = 11,
};

// Rows of the table for `language`: exactly 1033 is English, exactly 1028 Traditional Chinese,
// anything else Simplified Chinese. A row outside the table is the empty text.
const wchar_t* UiText(int row, int language);
const wchar_t* StepText(int code, int language);

// The same for the installer's user-interface language.
const wchar_t* UiText(int row);
const wchar_t* StepText(int code);
