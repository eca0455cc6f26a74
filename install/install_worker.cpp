#include "install/install_worker.h"

#include <windows.h>
#include <process.h>

#include <cstdio>
#include <string>

#include "app/install_messages.h"
#include "app/installer_settings.h"
#include "install/folder_swap.h"
#include "install/install_log.h"
#include "install/terminal_settings.h"
#include "oss/iclient.h"
#include "system/delete_path.h"
#include "system/desktop_shortcut.h"
#include "system/running_instance.h"
#include "system/uninstall_entry.h"
#include "system/url_protocol.h"

std::atomic<bool> g_stagingHoldsOnlyCopy{false};

namespace {

constexpr DWORD kStepPause = 100;

std::string LogPathIn(const std::string& folder) { return folder + "\\log\\install.log"; }

void Post(UINT message, int value) { PostMessageW(g_hDialogWnd, message, 0, static_cast<LPARAM>(value)); }

void BeginStep(const char* logLine, int step) {
    WriteInstallLog(logLine);
    Post(WM_INSTALL_STEP, step);
}

// Every failure ends the run this way: the line is on disk before the dialog, which closes the log on
// WM_INSTALL_FAILED, learns of it.
unsigned Fail(const char* logLine, int step) {
    WriteInstallLog(logLine);
    Post(WM_INSTALL_FAILED, step);
    return 0;
}

void AddPercent(IClient& client, int points) {
    client.percent += points;
    Post(WM_INSTALL_PROGRESS, client.percent);
}

// "<stem>.zip" or "/<stem>.zip" in the 101-byte buffer the package names are formed in.
std::string PackageName(const char* format, const char* stem) {
    char name[101] = {};
    snprintf(name, sizeof name, format, stem);
    return name;
}

void OpenLog(const std::string& path, const char* mode) {
    CloseInstallLog();
    if (fopen_s(&InstallLogFile, path.c_str(), mode) != 0) InstallLogFile = nullptr;
}

}  // namespace

void PrepareInstallRun(IClient& client) {
    const InstallerSettings& settings = InstallerSettings::Instance();
    wchar_t terminal[101] = {};
    MultiByteToWideChar(936, 0, "norvantis v9.5.exe", -1, terminal, 101);
    StopRunningInstance(terminal);
    DeletePath(settings.stagingFolder);
    const std::string logPath = LogPathIn(settings.stagingFolder);
    MakeParentFolders(logPath.c_str());
    OpenLog(logPath, "wb");
    client.ReadReleaseSummary();
}

bool StartInstallWorker(IClient& client) {
    const uintptr_t thread = _beginthreadex(nullptr, 0, InstallWorker, &client, 0, nullptr);
    if (thread == 0) return false;
    // The thread is never waited for; closing our handle to it does not stop it.
    CloseHandle(reinterpret_cast<HANDLE>(thread));
    return true;
}

unsigned __stdcall InstallWorker(void* argument) {
    IClient& client = *static_cast<IClient*>(argument);
    const InstallerSettings& settings = InstallerSettings::Instance();
    const std::string staging = settings.stagingFolder;
    const std::string install = settings.installFolder;

    Sleep(kStepPause);
    // The front-end dependency library is not downloaded: it is unpacked only when already present.
    WriteInstallLog("下载前端依赖库");

    BeginStep("下载服务依赖库", STEP_DOWNLOAD_BASE);
    if (!client.DownloadObject((client.remoteFolder + "/base.zip").c_str(), (staging + "/base.zip").c_str()))
        return Fail("下载服务依赖库失败", STEP_DOWNLOAD_BASE);

    BeginStep("下载配置文件", STEP_DOWNLOAD_CONFIG);
    if (!client.DownloadObject((client.remoteFolder + "/config.zip").c_str(), (staging + "/config.zip").c_str()))
        return Fail("下载配置文件失败", STEP_DOWNLOAD_CONFIG);

    WriteInstallLog("下载运行库");
    if (!client.FetchRuntimePackage(PackageName("%s.zip", client.curVersion).c_str()))
        return Fail("下载运行库失败", STEP_DOWNLOAD_RUNTIME);

    if (client.hasQuant) {
        WriteInstallLog("下载Quant");
        if (!client.FetchQuantPackage(PackageName("%s.zip", client.quantVersion).c_str()))
            return Fail("下载Quant 失败", STEP_DOWNLOAD_QUANT);
    }

    // Unpacked in this order so that configuration files win over the base and runtime packages, and
    // the quant package over all.
    struct Unpack {
        bool wanted;
        const char* logLine;
        const char* failLine;
        int step;
        std::string zip;
        std::string folder;
    };
    const Unpack unpacks[] = {
        {true, "安装前端依赖库", "安装前端依赖库失败", STEP_INSTALL_DEPEND, staging + "/depend.zip",
         settings.dependencyFolder},
        {true, "安装服务依赖库", "安装服务依赖库失败", STEP_INSTALL_BASE, staging + "/base.zip", staging},
        {true, "安装运行库", "安装运行库失败", STEP_INSTALL_RUNTIME,
         staging + PackageName("/%s.zip", client.curVersion), staging},
        {true, "安装配置文件", "安装配置文件失败", STEP_INSTALL_CONFIG, staging + "/config.zip", staging},
        {client.hasQuant, "安装Quant运行库", "安装Quant运行库失败", STEP_INSTALL_QUANT,
         staging + PackageName("/%s.zip", client.quantVersion), staging},
    };
    for (const Unpack& unpack : unpacks) {
        if (!unpack.wanted) continue;
        BeginStep(unpack.logLine, unpack.step);
        if (!client.InstallPackage(unpack.zip.c_str(), unpack.folder.c_str()))
            return Fail(unpack.failLine, unpack.step);
        Sleep(kStepPause);
    }

    BeginStep("清理安装文件", STEP_CLEAN_DOWNLOADS);
    client.CleanDownloads();
    Sleep(kStepPause);

    BeginStep("保存更新版本信息", STEP_SAVE_VERSION);
    client.SaveUpdateInfo();

    // The old installation is moved aside, not deleted: it is removed only once the new one is in
    // place, and moved back if the new one cannot be.
    BeginStep("删除源文件", STEP_DELETE_OLD);
    FolderSwap swap(install, staging);
    if (!swap.MoveOldAside()) return Fail("删除源文件失败", STEP_DELETE_OLD);
    AddPercent(client, 5);

    WriteInstallLog("复制新版本数据到原目录");
    // The log lies in the staging folder that is about to be renamed.
    CloseInstallLog();
    const SwapOutcome outcome = swap.MoveStagingIntoPlace();
    if (outcome != SwapOutcome::Swapped) {
        if (outcome == SwapOutcome::NewOnlyInStaging) g_stagingHoldsOnlyCopy = true;
        OpenLog(LogPathIn(staging), "ab+");
        return Fail("安装失败", STEP_DELETE_OLD);
    }
    AddPercent(client, 4);
    // A copy that cannot be removed completely (a file of it in use) is harmless where it lies and
    // gives way at the next run.
    swap.DeleteMovedAside();

    OpenLog(LogPathIn(install), "ab+");
    RegisterUninstallEntry();
    RegisterUrlProtocol();
    CreateDesktopShortcut();
    CloseInstallLog();

    WriteTerminalSettings();

    AddPercent(client, 1);
    Post(WM_INSTALL_DONE, 0);
    return 1;
}
