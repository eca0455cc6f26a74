/*
 * Looks up window and step texts in fixed tables, one per language. TableFor turns the language
 * number into a table index. Each two-argument function checks the index before reading, and each
 * one-argument form reads the installer setting at every call, so a change of uiLanguage shows in
 * the next lookup.
 */
#include "ui/dialog_texts.h"

#include "app/install_messages.h"
#include "app/installer_settings.h"

namespace {

// kTables counts the tables and sizes the first dimension of both arrays.
enum Table { kSimplified, kEnglish, kTraditional, kTables };

Table TableFor(int language) {
    // UiText(UI_TEXT_OPEN, 1033) gives Open; the same row with language 0 gives the Simplified
    // table's text.
    if (language == 1033) return kEnglish;
    if (language == 1028) return kTraditional;
    return kSimplified;
}

// Rows 1 to 5, 8 and 9 are never shown.
const wchar_t* const kUiTexts[kTables][UI_TEXT_ROWS] = {
    {L"安装", L"", L"", L"", L"", L"", L"失败", L"打开", L"", L"", L"安装中，请稍后..."},
    {L"Install", L"", L"", L"", L"", L"", L" Fail", L"Open", L"", L"", L"Installing, please wait..."},
    {L"安裝", L"", L"", L"", L"", L"", L"失敗", L"打開", L"", L"", L"安裝中，請稍後..."},
};

// Each row gives STEP_COUNT texts in step-code order, and the rows follow the order of Table.
const wchar_t* const kStepTexts[kTables][STEP_COUNT] = {
    {L"下载安装统计信息", L"下载前端依赖库", L"下载服务依赖库", L"下载配置文件", L"下载运行库",
     L"下载Quant运行库", L"安装前端依赖库", L"安装服务依赖库", L"安装配置文件", L"安装运行库",
     L"安装Quant运行库", L"删除安装文件", L"保存版本信息", L"删除备份文件"},
    {L"Download install-statistics", L"Download front-end dependency library",
     L"Download service dependency library", L"Download configuration file", L"Download runtime library",
     L"Download Quant runtime library", L"Install front-end dependency library",
     L"Install service dependency library", L"Install configuration file", L"Install runtime library",
     L"Install Quant Runtime Library", L"Delete install files", L"Save version information",
     L"Delete backup files"},
    {L"下載安裝統計信息", L"下載前端依賴庫", L"下載服務依賴庫", L"下載配置文件", L"下載運行庫",
     L"下載Quant運行庫", L"安裝前端依賴庫", L"安裝服務依賴庫", L"安裝配置文件", L"安裝運行庫",
     L"安裝Quant運行庫", L"刪除安裝文件", L"保存版本信息", L"刪除備份文件"},
};

}  // namespace

const wchar_t* UiText(int row, int language) {
    if (row < 0 || row >= UI_TEXT_ROWS) return L"";
    return kUiTexts[TableFor(language)][row];
}

const wchar_t* StepText(int code, int language) {
    if (code < 0 || code >= STEP_COUNT) return L"";
    return kStepTexts[TableFor(language)][code];
}

const wchar_t* UiText(int row) { return UiText(row, InstallerSettings::Instance().uiLanguage); }

const wchar_t* StepText(int code) { return StepText(code, InstallerSettings::Instance().uiLanguage); }
