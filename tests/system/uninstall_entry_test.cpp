/*
 * Tests the uninstall registry entry. It checks which Uninstall node is chosen for each processor,
 * the six values written with their types, texts and byte counts, overwriting on a second run, and
 * how failures are logged when the base key or the entry key cannot be opened or a value cannot be
 * set. The fixture gives each process its own company code, and so its own entry key under the
 * 32-bit node; it deletes that key before and after and restores g_writeUninstallValue. Hooks
 * record or fail writes before passing them on to WriteUninstallValue.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "app/code_page.h"
#include "app/installer_settings.h"
#include "system/console_user_folder.h"
#include "system/uninstall_entry.h"
#include "tests/system/registry_helpers.h"

namespace {

using Lines = std::vector<std::string>;

constexpr char kWowBase[] = "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr char kPlainBase[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// Only AMD64 and IA64, with the information available, pick the Wow6432Node base; Intel, ARM64 and
// missing information all give the plain base.
TEST(UninstallBasePath, TheThirtyTwoBitNodeOnlyOnSixtyFourBitProcessors) {
    const struct {
        bool available;
        WORD architecture;
        const char* expected;
    } cases[] = {
        {true, PROCESSOR_ARCHITECTURE_AMD64, kWowBase},
        {true, PROCESSOR_ARCHITECTURE_IA64, kWowBase},
        {true, PROCESSOR_ARCHITECTURE_INTEL, kPlainBase},
        {true, PROCESSOR_ARCHITECTURE_ARM64, kPlainBase},
        {false, PROCESSOR_ARCHITECTURE_AMD64, kPlainBase},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(UninstallBasePath(c.available, c.architecture), c.expected) << c.available << " " << c.architecture;
    }
}

// Settings with a GBK brand and folder and a company code of this process alone; the entry key is
// removed before and after.
class UninstallEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallerSettings& settings = InstallerSettings::Instance();
        // The process id in the company code keeps this process's entry key apart from those of
        // other processes in the shared registry.
        settings.companyCode = "u" + std::to_string(GetCurrentProcessId());
        settings.brandName = "淘林时代";
        settings.installFolder = "D:\\交易\\T";
        settings.installedVersion = "9.5.3.1";
        entry_ = std::string(kWowBase) + UninstallEntryKeyName();
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, entry_.c_str());
    }
    void TearDown() override {
        g_writeUninstallValue = WriteUninstallValue;
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, entry_.c_str());
        InstallerSettings::Instance() = InstallerSettings();
    }
    StoredText Value(const wchar_t* name) const { return ReadText(HKEY_LOCAL_MACHINE, entry_, name); }

    std::string entry_;
};

struct Written {
    std::string name;
    DWORD bytes;
    bool wide;
    bool operator==(const Written& other) const {
        return name == other.name && bytes == other.bytes && wide == other.wide;
    }
};
std::vector<Written> g_written;
// Records the name, count and width of every write, then performs it with the real writer so the
// values can be read back.
LSTATUS RecordWrite(HKEY key, const char* name, const void* data, DWORD bytes, bool wide) {
    g_written.push_back({name, bytes, wide});
    return WriteUninstallValue(key, name, data, bytes, wide);
}

TEST_F(UninstallEntryTest, WritesTheSixValuesWithoutTerminatorsInTheThirtyTwoBitNode) {
    SYSTEM_INFO info = {};
    GetNativeSystemInfo(&info);
    // The expected node is the 32-bit one, which UninstallBasePath gives only on AMD64 or IA64.
    ASSERT_EQ(info.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_AMD64) << "these tests expect 64-bit Wine";
    std::string desktop;
    GetConsoleUserFolder(16, desktop);
    ASSERT_FALSE(desktop.empty());
    CapturedLog log;
    g_written.clear();
    g_writeUninstallValue = RecordWrite;

    RegisterUninstallEntry();

    const struct {
        const wchar_t* name;
        std::wstring data;
    } expected[] = {
        {L"DisplayName", L"淘林时代v9.5"},
        {L"UninstallString", L"D:\\交易\\T\\uninstall.exe"},
        {L"DisplayIcon", L"D:\\交易\\T\\norvantis v9.5.exe"},
        {L"DisplayVersion", L"9.5.3.1"},
        {L"Publisher", L"Brevon Information"},
        {L"Shortcut", WidenGbk(desktop) + L"\\淘林时代v9.5.lnk"},
    };
    for (const auto& e : expected) {
        const StoredText stored = Value(e.name);
        ASSERT_TRUE(stored.found) << NarrowGbk(e.name);
        EXPECT_EQ(stored.type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(stored.text, e.data) << NarrowGbk(e.name);
    }
    // Counted without terminators: GBK bytes for the narrow values, UTF-16 units for the others.
    const std::vector<Written> counts = {
        {"DisplayName", 16, true},    {"UninstallString", 23, false}, {"DisplayIcon", 28, false},
        {"DisplayVersion", 7, false}, {"Publisher", 36, true},        {"Shortcut", static_cast<DWORD>(2 * (desktop.size() + 13)), true},
    };
    EXPECT_EQ(g_written, counts);
    // Nothing is written under the plain node.
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, std::string(kPlainBase) + UninstallEntryKeyName()));
    // A full success logs nothing.
    EXPECT_EQ(log.Lines(), Lines{});
}

TEST_F(UninstallEntryTest, ASecondRunOverwritesAndAnEmptyVersionIsZeroBytes) {
    RegisterUninstallEntry();
    InstallerSettings::Instance().installFolder = "D:\\T";
    InstallerSettings::Instance().installedVersion.clear();

    RegisterUninstallEntry();

    EXPECT_EQ(Value(L"UninstallString").text, L"D:\\T\\uninstall.exe");
    const StoredText version = Value(L"DisplayVersion");
    EXPECT_TRUE(version.found);
    // An empty version is still written, with a count of 0.
    EXPECT_EQ(version.bytes, 0u);
}

TEST_F(UninstallEntryTest, UnwritableBaseKeyIsLoggedAndNothingIsCreated) {
    CapturedLog log;
    {
        // The base key allows reading only, so opening it for writing fails and the entry key is
        // never created.
        LockedKey base(HKEY_LOCAL_MACHINE, kWowBase, L"D:P(A;;KR;;;WD)");
        ASSERT_TRUE(base.Locked());
        RegisterUninstallEntry();
    }
    EXPECT_EQ(log.Lines(), Lines{"Local_Machine open Failed"});
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, entry_));
}

TEST_F(UninstallEntryTest, AnEntryKeyOfAnotherOwnerCannotBeOpened) {
    CapturedLog log;
    {
        // Once it is handed to the system account, the entry key cannot be opened, and nothing
        // more is logged after that.
        LockedKey entry(HKEY_LOCAL_MACHINE, entry_, L"O:SYD:P");
        ASSERT_TRUE(entry.Locked());
        RegisterUninstallEntry();
    }
    EXPECT_EQ(log.Lines(), Lines{"Create key Failed"});
    EXPECT_FALSE(Value(L"DisplayName").found);
}

TEST_F(UninstallEntryTest, UnwritableEntryKeyStopsAtTheFirstValue) {
    CapturedLog log;
    {
        // The entry key opens but refuses values, so the first value stops the run.
        LockedKey entry(HKEY_LOCAL_MACHINE, entry_, L"D:P(A;;KR;;;WD)");
        ASSERT_TRUE(entry.Locked());
        RegisterUninstallEntry();
    }
    EXPECT_EQ(log.Lines(), Lines{"DisplayName Setvalue Failed"});
    EXPECT_FALSE(Value(L"DisplayName").found);
    EXPECT_FALSE(Value(L"Shortcut").found);
}

std::vector<std::string> g_attempts;
LSTATUS FailDisplayIcon(HKEY key, const char* name, const void* data, DWORD bytes, bool wide) {
    g_attempts.push_back(name);
    // Only DisplayIcon fails; every other name goes on to the real writer.
    if (std::string(name) == "DisplayIcon") return ERROR_ACCESS_DENIED;
    return WriteUninstallValue(key, name, data, bytes, wide);
}

TEST_F(UninstallEntryTest, AFailedValueKeepsTheEarlierOnesAndWritesNoLaterOne) {
    CapturedLog log;
    g_attempts.clear();
    g_writeUninstallValue = FailDisplayIcon;

    RegisterUninstallEntry();

    EXPECT_EQ(log.Lines(), Lines{"DisplayIcon Setvalue Failed"});
    // The attempts end at DisplayIcon, so no later value is tried.
    EXPECT_EQ(g_attempts, (std::vector<std::string>{"DisplayName", "UninstallString", "DisplayIcon"}));
    EXPECT_TRUE(Value(L"DisplayName").found);
    EXPECT_TRUE(Value(L"UninstallString").found);
    for (const wchar_t* name : {L"DisplayIcon", L"DisplayVersion", L"Publisher", L"Shortcut"}) {
        EXPECT_FALSE(Value(name).found) << NarrowGbk(name);
    }
}

}  // namespace
