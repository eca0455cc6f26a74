/*
 * Writes the Add/Remove Programs entry under HKEY_LOCAL_MACHINE. The base key is chosen from the
 * native processor architecture. The entry key is named from the company code and the version line
 * and is created or opened below it. Six string values are then written through
 * g_writeUninstallValue, which tests can replace. The first failed open, create or write logs one
 * line and ends the call.
 */
#include "system/uninstall_entry.h"

#include "app/code_page.h"
#include "app/installer_settings.h"
#include "install/install_log.h"
#include "system/console_user_folder.h"
#include "system/desktop_shortcut.h"
#include "system/launch_terminal.h"
#include "system/registry_key.h"

namespace {

constexpr int kDesktopFolder = 16;

const char* NativeUninstallBasePath() {
    // Looked up at run time: older systems lack the call and are 32-bit anyway.
    using NativeInfo = void(WINAPI*)(LPSYSTEM_INFO);
    const auto function = reinterpret_cast<NativeInfo>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "GetNativeSystemInfo")));
    SYSTEM_INFO info = {};
    if (function) function(&info);
    // Without GetNativeSystemInfo the zeroed info is ignored and the 32-bit path is chosen.
    return UninstallBasePath(function != nullptr, info.wProcessorArchitecture);
}

// Only one of `narrow` and `wide` is written, as `isWide` selects; `failureLine` is the log line
// of a failed write.
struct Value {
    const char* name;
    std::string narrow;
    std::wstring wide;
    bool isWide;
    const char* failureLine;
};

}  // namespace

UninstallValueWriter g_writeUninstallValue = WriteUninstallValue;

// The wide form widens the value's name too, so both the name and the data are UTF-16.
LSTATUS WriteUninstallValue(HKEY key, const char* name, const void* data, DWORD bytes, bool wide) {
    if (!wide) return RegSetValueExA(key, name, 0, REG_SZ, static_cast<const BYTE*>(data), bytes);
    const std::wstring wideName = WidenGbk(name);
    return RegSetValueExW(key, wideName.c_str(), 0, REG_SZ, static_cast<const BYTE*>(data), bytes);
}

std::string UninstallEntryKeyName() {
    return "Norvantis_" + InstallerSettings::Instance().companyCode + kVersionLine;
}

const char* UninstallBasePath(bool nativeInfoAvailable, WORD processorArchitecture) {
    const bool bits64 = nativeInfoAvailable && (processorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ||
                                                processorArchitecture == PROCESSOR_ARCHITECTURE_IA64);
    // AMD64 or IA64 with the native call picks the Wow6432Node branch; any other architecture, or
    // no native call, picks the plain one.
    return bits64 ? "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
                  : "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
}

void RegisterUninstallEntry() {
    const InstallerSettings& settings = InstallerSettings::Instance();
    std::string desktop;
    // Needed only for the Shortcut value, which records where CreateDesktopShortcut saved the
    // link.
    GetConsoleUserFolder(kDesktopFolder, desktop);
    const std::string program = settings.installFolder + "\\" + kTerminalFileName;

    // Written in this order; a failure skips all later values.
    const Value values[] = {
        {"DisplayName", {}, WidenGbk(settings.brandName + kVersionLine), true, "DisplayName Setvalue Failed"},
        {"UninstallString", settings.installFolder + "\\uninstall.exe", {}, false, "UninstallString Setvalue Failed"},
        {"DisplayIcon", program, {}, false, "DisplayIcon Setvalue Failed"},
        {"DisplayVersion", settings.installedVersion, {}, false, "DisplayVersion Setvalue Failed"},
        {"Publisher", {}, WidenGbk("Brevon Information"), true, "Publisher Setvalue Failed"},
        {"Shortcut", {}, WidenGbk(DesktopShortcutPath(desktop)), true, "Shortcut Setvalue Failed"},
    };

    RegistryKey base;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, NativeUninstallBasePath(), 0, KEY_SET_VALUE, base.Receive()) != ERROR_SUCCESS) {
        WriteInstallLog("Local_Machine open Failed");
        return;
    }
    RegistryKey entry;
    // RegCreateKeyA also opens the key when it already exists, so a repeated install rewrites the
    // same entry.
    if (RegCreateKeyA(base.Get(), UninstallEntryKeyName().c_str(), entry.Receive()) != ERROR_SUCCESS) {
        WriteInstallLog("Create key Failed");
        return;
    }
    for (const Value& value : values) {
        // Without the terminator: the byte count covers the text alone.
        const void* data = value.isWide ? static_cast<const void*>(value.wide.c_str()) : value.narrow.c_str();
        // A wide "AB" gives 2 × sizeof(wchar_t) = 4 bytes, a narrow "AB" gives 2.
        const size_t bytes = value.isWide ? value.wide.size() * sizeof(wchar_t) : value.narrow.size();
        if (g_writeUninstallValue(entry.Get(), value.name, data, static_cast<DWORD>(bytes), value.isWide) !=
            ERROR_SUCCESS) {
            WriteInstallLog(value.failureLine);
            // Values written before the failure stay in the registry.
            return;
        }
    }
}
