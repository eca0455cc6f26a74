/*
 * Registers a URL scheme under HKEY_CLASSES_ROOT whose icon and open command point at the
 * installed terminal. RegisterUrlProtocol opens the scheme key, creating it first when the open
 * fails, and hands the handle to WriteScheme. WriteScheme writes the values and subkeys in a fixed
 * order and returns the failure line of the first step that fails, or null. After the start line,
 * each run logs exactly one more line: the failure that stopped it or the finish line.
 */
#include "system/url_protocol.h"

#include <windows.h>

#include "app/installer_settings.h"
#include "install/install_log.h"
#include "system/launch_terminal.h"
#include "system/registry_key.h"

namespace {

// Only ERROR_SUCCESS counts as success. Every caller stops at the first false, so later values and
// keys are left unwritten.
bool SetText(HKEY key, const char* name, const std::string& text) {
    // Without the terminator: the byte count covers the text alone.
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size())) == ERROR_SUCCESS;
}

// The URL protocol's keys and values below the open scheme key; the failure line, or null.
const char* WriteScheme(HKEY scheme, const std::string& program) {
    // The "URL Protocol" value holds the program path, not an empty string. The scheme key's
    // default value gets a fixed label.
    if (!SetText(scheme, "URL Protocol", program)) return "URL Schemes: URL Protocol Setvalue Failed";
    if (!SetText(scheme, "", "NorvantisProtocol")) return "URL Schemes: NorvantisProtocol Setvalue Failed";

    // One RegistryKey receives each new subkey in turn, so its handle is always the key created
    // last. DefaultIcon's value is written before the handle is reused.
    RegistryKey key;
    if (RegCreateKeyA(scheme, "DefaultIcon", key.Receive()) != ERROR_SUCCESS) {
        return "URL Schemes: Create DefaultIcon key Failed";
    }
    // The icon value is the program path followed by ",1". For example, C:\T\x.exe becomes
    // C:\T\x.exe,1.
    if (!SetText(key.Get(), "", program + ",1")) return "URL Schemes: DefaultIcon Setvalue Failed";
    // shell and shell\open are created one level at a time, each with its own failure line, before
    // the command key below them. They get no values of their own.
    if (RegCreateKeyA(scheme, "shell", key.Receive()) != ERROR_SUCCESS) return "URL Schemes: Create shell key Failed";
    if (RegCreateKeyA(scheme, "shell\\open", key.Receive()) != ERROR_SUCCESS) {
        return "URL Schemes: Create shellopen key Failed";
    }
    if (RegCreateKeyA(scheme, "shell\\open\\command", key.Receive()) != ERROR_SUCCESS) {
        return "URL Schemes: Create shellopencommand key Failed";
    }
    if (!SetText(key.Get(), "", program)) return "URL Schemes: shellopencommand Setvalue Failed";
    return nullptr;
}

}  // namespace

std::string UrlSchemeName(const InstallerSettings& settings) { return "NOrvantis" + settings.companyCode; }

void RegisterUrlProtocol() {
    WriteInstallLog("URL Schemes: Start");
    const InstallerSettings& settings = InstallerSettings::Instance();
    const std::string name = UrlSchemeName(settings);

    RegistryKey scheme;
    // Opening first keeps an existing scheme key. Only when the open fails is the key created;
    // that handle is then closed and the key reopened, so the values are always written through a
    // KEY_SET_VALUE handle opened the same way.
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, name.c_str(), 0, KEY_SET_VALUE, scheme.Receive()) != ERROR_SUCCESS) {
        RegistryKey created;
        if (RegCreateKeyA(HKEY_CLASSES_ROOT, name.c_str(), created.Receive()) != ERROR_SUCCESS) {
            WriteInstallLog("URL Schemes: Create url key Failed");
            return;
        }
        created.Close();
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, name.c_str(), 0, KEY_SET_VALUE, scheme.Receive()) != ERROR_SUCCESS) {
            WriteInstallLog("URL Schemes: Open url key Failed");
            return;
        }
    }

    // The install folder, a backslash and the terminal's file name. This one path feeds "URL
    // Protocol", the icon and the open command.
    const std::string program = settings.installFolder + "\\" + kTerminalFileName;
    // A non-null result is the line of the step that failed. The finish line is logged only when
    // every step succeeded.
    if (const char* failure = WriteScheme(scheme.Get(), program)) {
        WriteInstallLog(failure);
        return;
    }
    WriteInstallLog("URL Schemes: Finish");
}
