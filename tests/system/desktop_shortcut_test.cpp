/*
 * Checks CreateDesktopShortcut on the console user's desktop in two ways: it reads the saved link
 * back through the shell's IShellLinkW and IPersistFile objects, and it compares the install log
 * line by line through CapturedLog. The fixture gives each test a fresh installation folder with a
 * blank and GBK text that holds a terminal file, a brand name carrying the process id, and the
 * link path from DesktopShortcutPath, removed before the test starts. TearDown deletes the link
 * and the folder and resets the settings singleton. The tests cover a first save, a replacement
 * that picks up an icon, a thread whose apartment refuses CoInitialize, and a folder too long to
 * fit.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <string>
#include <thread>
#include <vector>

#include "app/code_page.h"
#include "app/installer_settings.h"
#include "system/console_user_folder.h"
#include "system/desktop_shortcut.h"
#include "system/launch_terminal.h"
#include "tests/support/scratch.h"
#include "tests/system/registry_helpers.h"
#include "tests/system/stand_in.h"

namespace {

using Lines = std::vector<std::string>;

// What a saved shortcut holds, read back through the shell's own link object.
struct ShortcutContents {
    bool loaded = false;
    std::wstring target;
    std::wstring folder;
    std::wstring icon;
    int iconIndex = -1;
};

// Returns defaults with loaded false when the link object cannot be made or the file cannot be
// loaded; each field is filled only by a call that succeeds.
ShortcutContents ReadShortcut(const std::string& path) {
    ShortcutContents contents;
    // CoUninitialize runs only when this call succeeded, so an apartment the caller set up is left
    // alone.
    const HRESULT initialised = CoInitialize(nullptr);
    IShellLinkW* link = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link)))) {
        IPersistFile* file = nullptr;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
            contents.loaded = SUCCEEDED(file->Load(WidenGbk(path).c_str(), STGM_READ));
            file->Release();
        }
        wchar_t text[MAX_PATH] = {};
        // SLGP_RAWPATH returns the path as stored, with no environment strings expanded, so it
        // compares directly with the folder the test wrote.
        if (SUCCEEDED(link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH))) contents.target = text;
        // The buffer is cleared between reads so that a call succeeding with an empty text reports
        // empty rather than the previous field; the no-icon check depends on this.
        text[0] = L'\0';
        if (SUCCEEDED(link->GetWorkingDirectory(text, MAX_PATH))) contents.folder = text;
        text[0] = L'\0';
        if (SUCCEEDED(link->GetIconLocation(text, MAX_PATH, &contents.iconIndex))) contents.icon = text;
        link->Release();
    }
    if (SUCCEEDED(initialised)) CoUninitialize();
    return contents;
}

// A brand of this process alone, so the shortcut's name is ours, and an installation folder with a
// blank and GBK text holding the terminal.
class DesktopShortcutTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = FreshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        folder_ = root_ + "\\交易 终端";
        CreateDirectoryA(folder_.c_str(), nullptr);
        WriteWholeFile(folder_ + "\\" + kTerminalFileName, "MZ");
        InstallerSettings& settings = InstallerSettings::Instance();
        settings.companyCode = "620188";
        // The process id in the brand makes the shortcut's file name unique to this process,
        // because all test programs share one desktop.
        settings.brandName = "淘林" + std::to_string(GetCurrentProcessId());
        settings.installFolder = folder_;
        std::string desktop;
        GetConsoleUserFolder(16, desktop);
        link_ = DesktopShortcutPath(desktop);
        // Without this, a shortcut left by an earlier run with the same brand would let the tests
        // pass even if no save happened.
        DeleteFileA(link_.c_str());
    }
    void TearDown() override {
        DeleteFileA(link_.c_str());
        RemoveTree(root_);
        // Assigning a default-constructed object resets every setting that SetUp changed, ready
        // for the next test.
        InstallerSettings::Instance() = InstallerSettings();
    }

    std::string root_, folder_, link_;
};

TEST_F(DesktopShortcutTest, SavesTheTerminalsShortcutOnTheConsoleUsersDesktop) {
    const std::string user = ConsoleUserName();
    ASSERT_NE(link_.find("\\" + user + "\\desktop\\"), std::string::npos) << link_;
    CapturedLog log;

    EXPECT_TRUE(CreateDesktopShortcut());

    const ShortcutContents contents = ReadShortcut(link_);
    ASSERT_TRUE(contents.loaded) << link_;
    EXPECT_EQ(contents.target, WidenGbk(folder_ + "\\norvantis v9.5.exe"));
    EXPECT_EQ(contents.folder, WidenGbk(folder_));
    // No icon file: the shell shows the target's own icon.
    EXPECT_EQ(contents.icon, L"");
    const std::string target = folder_ + "\\norvantis v9.5.exe";
    // The log must hold exactly these lines in this order: the link, target and folder, then one
    // result per COM step, each of them 0.
    EXPECT_EQ(log.Lines(), (Lines{link_, target, folder_, "CoInitialize : 0", "CoCreateInstance : 0",
                                  "IShellLink::SetPath : 0", "IShellLink::SetWorkingDirectory : 0",
                                  "IShellLink::QueryInterface : 0", "IPersistFile::Save : 0"}));
}

TEST_F(DesktopShortcutTest, AnExistingShortcutIsReplacedAndTakesTheIconWhenItIsThere) {
    ASSERT_TRUE(CreateDesktopShortcut());
    const std::string iconFolder = folder_ + "\\Server\\config\\shortcut";
    CreateDirectoryA((folder_ + "\\Server").c_str(), nullptr);
    CreateDirectoryA((folder_ + "\\Server\\config").c_str(), nullptr);
    CreateDirectoryA(iconFolder.c_str(), nullptr);
    // An icon file of 22 zero bytes; its presence is the only thing that differs between the first
    // save and the second.
    WriteWholeFile(iconFolder + "\\shortcut620188.ico", std::string(22, '\0'));
    ASSERT_EQ(ShortcutIconPath(), iconFolder + "\\shortcut620188.ico");

    EXPECT_TRUE(CreateDesktopShortcut());

    const ShortcutContents contents = ReadShortcut(link_);
    ASSERT_TRUE(contents.loaded);
    EXPECT_EQ(contents.icon, WidenGbk(iconFolder + "\\shortcut620188.ico"));
    // Index 0 selects the first icon in the file.
    EXPECT_EQ(contents.iconIndex, 0);
    EXPECT_EQ(contents.target, WidenGbk(folder_ + "\\norvantis v9.5.exe"));
}

TEST_F(DesktopShortcutTest, WithoutCoInitializeThereIsNoShortcutButTheResultIsTrue) {
    CapturedLog log;
    bool result = false;
    // A thread in the multithreaded apartment refuses the single-threaded one CoInitialize asks for.
    std::thread worker([&result] {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        result = CreateDesktopShortcut();
        CoUninitialize();
    });
    worker.join();

    // The call reports success even though no link is saved.
    EXPECT_TRUE(result);
    EXPECT_FALSE(Exists(link_));
    const Lines lines = log.Lines();
    // Four lines: the three paths and then the CoInitialize result, so no later COM step is
    // logged.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines.back(), "CoInitialize : " + std::to_string(static_cast<int>(RPC_E_CHANGED_MODE)));
}

TEST_F(DesktopShortcutTest, PathsThatDoNotFitAreRefused) {
    // A folder of 1103 characters: only the link path is logged before the refusal, and no file
    // appears.
    InstallerSettings::Instance().installFolder = "C:\\" + std::string(1100, 'x');
    CapturedLog log;

    EXPECT_FALSE(CreateDesktopShortcut());

    EXPECT_FALSE(Exists(link_));
    EXPECT_EQ(log.Lines(), Lines{link_});
}

}  // namespace
