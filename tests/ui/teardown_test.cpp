#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>

#include "app/installer_settings.h"
#include "install/install_log.h"
#include "install/install_worker.h"
#include "ui/norvantis_dlg.h"

namespace {

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The end of the dialog decides the staging folder's fate: removed after a failed run only, and
// never while it holds the only complete installation.
TEST(DialogTeardown, StagingFolderRemovedOnlyAfterAFailure) {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string staging = std::string(temp) + "dialog_teardown_staging";
    struct Case {
        const char* name;
        int state;
        bool onlyCopy;
        bool removed;
    };
    const Case cases[] = {
        {"failed", STATE_FAILED, false, true},
        {"failed, staging holds the only installation", STATE_FAILED, true, false},
        {"idle", STATE_IDLE, false, false},
        {"done", STATE_DONE, false, false},
        {"interrupted", STATE_INSTALLING, false, false},
    };
    for (const Case& c : cases) {
        CreateDirectoryA(staging.c_str(), nullptr);
        CreateDirectoryA((staging + "\\log").c_str(), nullptr);
        InstallerSettings::Instance().stagingFolder = staging;
        g_stagingHoldsOnlyCopy = c.onlyCopy;
        {
            TNorvantisDlg dialog;
            dialog.state = c.state;
            // An open log inside the folder must not keep it from being removed.
            InstallLogFile = fopen((staging + "\\log\\install.log").c_str(), "wb");
        }
        EXPECT_EQ(InstallLogFile, nullptr) << c.name;
        EXPECT_EQ(!Exists(staging), c.removed) << c.name;
        DeleteFileA((staging + "\\log\\install.log").c_str());
        RemoveDirectoryA((staging + "\\log").c_str());
        RemoveDirectoryA(staging.c_str());
    }
    g_stagingHoldsOnlyCopy = false;
}

}  // namespace
