/*
 * Builds the desktop shortcut through the shell-link COM object. The paths are widened first, and
 * a path that is empty or too long ends the call with false before COM starts. After CoInitialize
 * each call's result goes to the install log. The link and its file interface are released before
 * CoUninitialize runs, because their wrappers are declared after the session and so are destroyed
 * before it.
 */
#include "system/desktop_shortcut.h"

#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>

#include <cstdio>
#include <memory>

#include "app/installer_settings.h"
#include "install/install_log.h"
#include "system/bounded_widen.h"
#include "system/console_user_folder.h"
#include "system/launch_terminal.h"

namespace {

constexpr int kDesktopFolder = 16;
// Limit for every widened path, terminator included.
constexpr size_t kPathUnits = 1024;

struct ComRelease {
    void operator()(IUnknown* object) const { object->Release(); }
};
template <typename Interface>
using ComObject = std::unique_ptr<Interface, ComRelease>;

// Declared only after CoInitialize succeeded, so each CoUninitialize pairs with a successful
// initialisation.
struct ComSession {
    ~ComSession() { CoUninitialize(); }
};

void LogResult(const char* format, HRESULT result) {
    // Room for the longest format with its number; snprintf cuts any longer line.
    char line[101];
    std::snprintf(line, sizeof line, format, static_cast<int>(result));
    WriteInstallLog(line);
}

// Open for reading and close again: proves that the file exists and can be read, nothing more.
bool CanRead(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

// Also rejects a path that widens to nothing.
bool WidenPath(const std::string& path, std::wstring& out) { return WidenWithin(path, kPathUnits, out) && !out.empty(); }

}  // namespace

std::string DesktopShortcutPath(const std::string& desktopFolder) {
    return desktopFolder + "\\" + InstallerSettings::Instance().brandName + kVersionLine + ".lnk";
}

std::string ShortcutIconPath() {
    const InstallerSettings& settings = InstallerSettings::Instance();
    return settings.installFolder + "\\Server\\config\\shortcut\\shortcut" + settings.companyCode + ".ico";
}

bool CreateDesktopShortcut() {
    const InstallerSettings& settings = InstallerSettings::Instance();
    std::string desktop;
    GetConsoleUserFolder(kDesktopFolder, desktop);
    // The call goes on without the desktop folder; the link path then starts at "\" and is still
    // not empty.
    if (desktop.empty()) WriteInstallLog("CreateShortcut: Get DeskTopDir error");

    const std::string linkPath = DesktopShortcutPath(desktop);
    std::wstring wideLink;
    if (!WidenPath(linkPath, wideLink)) return false;
    WriteInstallLog(linkPath.c_str());

    const std::string target = settings.installFolder + "\\" + kTerminalFileName;
    std::wstring wideTarget;
    std::wstring wideFolder;
    if (!WidenPath(target, wideTarget) || !WidenPath(settings.installFolder, wideFolder)) return false;
    WriteInstallLog(target.c_str());
    WriteInstallLog(settings.installFolder.c_str());

    HRESULT result = CoInitialize(nullptr);
    LogResult("CoInitialize : %d", result);
    // A COM failure only ends the attempt; the header promises true here.
    if (FAILED(result)) return true;
    ComSession session;

    IShellLinkW* rawLink = nullptr;
    result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&rawLink));
    LogResult("CoCreateInstance : %d", result);
    if (FAILED(result)) return true;
    ComObject<IShellLinkW> link(rawLink);

    // These results are only logged; a failed SetPath does not stop the save.
    LogResult("IShellLink::SetPath : %d", link->SetPath(wideTarget.c_str()));
    LogResult("IShellLink::SetWorkingDirectory : %d", link->SetWorkingDirectory(wideFolder.c_str()));
    std::wstring icon;
    // The icon is set only when the file can be opened, so the link does not point at a missing
    // icon.
    if (WidenPath(ShortcutIconPath(), icon) && CanRead(icon)) link->SetIconLocation(icon.c_str(), 0);

    IPersistFile* rawFile = nullptr;
    result = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&rawFile));
    LogResult("IShellLink::QueryInterface : %d", result);
    if (SUCCEEDED(result)) {
        ComObject<IPersistFile> file(rawFile);
        LogResult("IPersistFile::Save : %d", file->Save(wideLink.c_str(), FALSE));
    }
    return true;
}
