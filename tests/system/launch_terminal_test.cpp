#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "app/code_page.h"
#include "app/installer_settings.h"
#include "system/launch_terminal.h"
#include "tests/support/scratch.h"
#include "tests/system/stand_in.h"

namespace {

std::string Utf8(const std::string& gbk) { return NarrowTo(CP_UTF8, WidenGbk(gbk)); }

void EndProcess(unsigned long pid) {
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
    ASSERT_NE(process, nullptr);
    TerminateProcess(process, 1);
    // Waits up to 5 s so the program file is released before RemoveTree runs.
    WaitForSingleObject(process, 5000);
    CloseHandle(process);
}

TEST(LaunchTerminal, StartsTheTerminalWithEndInTheInstallationFolder) {
    ASSERT_FALSE(StandInProgram().empty()) << "NORVANTIS_STAND_IN is not set";
    // A blank and GBK text in the folder: the quotes must hold the program path together.
    const std::string root = FreshFolder("launch");
    const std::string folder = root + "\\交易 终端";
    CreateDirectoryA(folder.c_str(), nullptr);
    ASSERT_TRUE(InstallStandIn(folder, kTerminalFileName));
    InstallerSettings::Instance().installFolder = folder;
    SetEnvironmentVariableA("NORVANTIS_STAND_IN_RECORD", nullptr);

    ASSERT_TRUE(LaunchTerminal());

    StandInRecord record;
    ASSERT_TRUE(WaitForRecord(folder + "\\stand-in.txt", record));
    // Expected: the quoted program path followed by the argument end.
    EXPECT_EQ(record.command, "\"" + Utf8(folder) + "\\norvantis v9.5.exe\" end");
    EXPECT_EQ(record.folder, Utf8(folder));
    EndProcess(record.pid);
    InstallerSettings::Instance().installFolder.clear();
    RemoveTree(root);
}

TEST(LaunchTerminal, FailsWithoutATerminalOrWithAPathTooLong) {
    const std::string root = FreshFolder("launch-missing");
    InstallerSettings::Instance().installFolder = root;
    // The root holds no terminal file, so the launch must fail.
    EXPECT_FALSE(LaunchTerminal());

    // 2048 units hold the folder but not the command line around it.
    InstallerSettings::Instance().installFolder = "C:\\" + std::string(2040, 'x');
    EXPECT_FALSE(LaunchTerminal());
    InstallerSettings::Instance().installFolder.clear();
    RemoveTree(root);
}

}  // namespace
