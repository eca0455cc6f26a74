/*
 * Downloads a named package from the client's remote folder into the staging folder after posting
 * the step to the dialog. After the run it deletes the fixed set of downloads and the two version
 * packages from staging.
 */
#include <windows.h>

#include <string>

#include "app/install_messages.h"
#include "app/installer_settings.h"
#include "install/package_stem.h"
#include "oss/iclient.h"
#include "system/delete_path.h"

bool IClient::FetchPackage(const char* folder, const char* name, int step) {
    // The key is remoteFolder + folder + name: with remote folder R, "/fix/" and "a.zip", it is
    // R/fix/a.zip.
    const std::string key = remoteFolder + folder + name;
    const std::string file = InstallerSettings::Instance().stagingFolder + "/" + name;
    // The step is posted before the download starts, so the dialog shows it even when the download
    // then fails.
    PostMessageW(g_hDialogWnd, WM_INSTALL_STEP, 0, step);
    return DownloadObject(key.c_str(), file.c_str());
}

bool IClient::FetchRuntimePackage(const char* name) {
    return FetchPackage("/fix/", name, STEP_DOWNLOAD_RUNTIME);
}

bool IClient::FetchQuantPackage(const char* name) {
    return FetchPackage("/quant/", name, STEP_DOWNLOAD_QUANT);
}

void IClient::CleanDownloads() {
    const std::string& staging = InstallerSettings::Instance().stagingFolder;
    for (const char* name : {"/summary.ini", "/depend.zip", "/base.zip", "/config.zip"}) {
        DeletePath(staging + name);
    }
    // The package names were checked when the summary was read; an empty one still forms "/.zip",
    // which names nothing but that file.
    for (const char* stem : {curVersion, quantVersion}) {
        if (*stem && !IsUsablePackageStem(stem)) continue;
        DeletePath(staging + "/" + stem + ".zip");
    }
}
