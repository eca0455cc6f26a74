#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

#include "app/installer_settings.h"
#include "system/running_instance.h"
#include "tests/support/scratch.h"
#include "tests/system/stand_in.h"

namespace {

constexpr char kTerminal[] = "norvantis v9.5.exe";

// Every pause the code under test asks for, in milliseconds and in call order; cleared for each
// test.
std::vector<unsigned long> g_pauses;
void RecordPause(unsigned long milliseconds) { g_pauses.push_back(milliseconds); }

// An installation folder (with a GBK component, as a Chinese account name gives) and a folder
// elsewhere; the pause after a stop is recorded instead of slept.
class StopRunningInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(StandInProgram().empty()) << "NORVANTIS_STAND_IN is not set";
        root_ = FreshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        install_ = root_ + "\\用户\\NOrvantis620188v9.5";
        elsewhere_ = root_ + "\\elsewhere";
        CreateDirectoryA((root_ + "\\用户").c_str(), nullptr);
        CreateDirectoryA(install_.c_str(), nullptr);
        CreateDirectoryA(elsewhere_.c_str(), nullptr);
        ASSERT_TRUE(InstallStandIn(install_, kTerminal));
        ASSERT_TRUE(InstallStandIn(elsewhere_, kTerminal));
        InstallerSettings::Instance().installFolder = install_;
        g_pauses.clear();
        g_pauseAfterStop = RecordPause;
    }
    void TearDown() override {
        g_pauseAfterStop = SleepPause;
        InstallerSettings::Instance().installFolder.clear();
        RemoveTree(root_);
    }
    static void SleepPause(unsigned long milliseconds) { Sleep(milliseconds); }

    std::string root_, install_, elsewhere_;
};

TEST_F(StopRunningInstanceTest, StopsTheCopyInTheInstallationFolderOnly) {
    // Both copies share the same file name in different folders, so only the path tells them
    // apart.
    RunningStandIn other(elsewhere_, kTerminal);
    RunningStandIn installed(install_, kTerminal);
    ASSERT_TRUE(other.Started());
    ASSERT_TRUE(installed.Started());

    EXPECT_EQ(StopRunningInstance(L"norvantis v9.5.exe"), 0);

    // Ended by the time the call returns, with exit code 0, and followed by the pause.
    EXPECT_FALSE(installed.Running());
    EXPECT_EQ(installed.ExitCode(), 0u);
    EXPECT_TRUE(other.Running());
    // Exactly one pause of 2500 ms follows the single stop.
    EXPECT_EQ(g_pauses, std::vector<unsigned long>{2500});
}

TEST_F(StopRunningInstanceTest, NameIgnoresCaseButThePathMustMatchExactly) {
    const struct {
        const char* fileOnDisk;
        const wchar_t* nameAsked;
        bool lowerCaseDrive;
        bool stopped;
    } cases[] = {
        {"NORVANTIS V9.5.EXE", L"NORVANTIS V9.5.EXE", false, true},
        {"NORVANTIS V9.5.EXE", L"norvantis v9.5.exe", false, false},
        {kTerminal, L"Norvantis V9.5.exe", false, false},
        {kTerminal, L"norvantis v9.5.exe", true, false},
    };
    // Only the first row, where the asked name and the configured folder equal the real path
    // character for character, stops the copy; a lower-case drive letter alone leaves it running.
    // Each row removes and rebuilds one folder, so a file spelled as in the earlier row is gone.
    for (const auto& c : cases) {
        const std::string folder = root_ + "\\case";
        RemoveTree(folder);
        CreateDirectoryA(folder.c_str(), nullptr);
        ASSERT_TRUE(InstallStandIn(folder, c.fileOnDisk));
        std::string expected = folder;
        if (c.lowerCaseDrive) expected[0] = static_cast<char>(tolower(expected[0]));
        InstallerSettings::Instance().installFolder = expected;
        g_pauses.clear();
        {
            RunningStandIn copy(folder, c.fileOnDisk);
            ASSERT_TRUE(copy.Started()) << c.fileOnDisk;
            StopRunningInstance(c.nameAsked);
            EXPECT_EQ(copy.Running(), !c.stopped) << c.fileOnDisk << " lower-case drive " << c.lowerCaseDrive;
            // One pause after a stop, none otherwise.
            EXPECT_EQ(g_pauses.size(), c.stopped ? 1u : 0u);
        }
    }
}

// The processes named `fileName` in snapshot order.
std::vector<DWORD> SnapshotOrder(const wchar_t* fileName) {
    std::vector<DWORD> ids;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    // Names are compared without regard to case, so every copy of the terminal counts whichever
    // folder it runs from.
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (_wcsicmp(entry.szExeFile, fileName) == 0) ids.push_back(entry.th32ProcessID);
    }
    CloseHandle(snapshot);
    return ids;
}

TEST_F(StopRunningInstanceTest, StopsOnlyTheFirstOfTwoCopies) {
    RunningStandIn a(install_, kTerminal);
    RunningStandIn b(install_, kTerminal);
    ASSERT_TRUE(a.Started());
    ASSERT_TRUE(b.Started());
    const std::vector<DWORD> order = SnapshotOrder(L"norvantis v9.5.exe");
    ASSERT_EQ(order.size(), 2u);
    // Snapshot order need not follow start order, so the two copies are labelled by where they
    // appear in the snapshot.
    const RunningStandIn& first = order[0] == a.Id() ? a : b;
    const RunningStandIn& second = order[0] == a.Id() ? b : a;

    StopRunningInstance(L"norvantis v9.5.exe");

    EXPECT_FALSE(first.Running());
    EXPECT_TRUE(second.Running());
    EXPECT_EQ(g_pauses.size(), 1u);
}

TEST_F(StopRunningInstanceTest, WithoutAMatchingCopyReturnsWithoutPausing) {
    // First call: no copy runs at all. Second call: only the copy elsewhere runs. Both calls
    // return 0 and never pause.
    EXPECT_EQ(StopRunningInstance(L"norvantis v9.5.exe"), 0);
    RunningStandIn other(elsewhere_, kTerminal);
    ASSERT_TRUE(other.Started());
    EXPECT_EQ(StopRunningInstance(L"norvantis v9.5.exe"), 0);
    EXPECT_TRUE(other.Running());
    EXPECT_TRUE(g_pauses.empty());
}

}  // namespace
