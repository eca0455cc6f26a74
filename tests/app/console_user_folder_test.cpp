/*
 * Tests the console-user folder helpers. A table checks how PutConsoleUserIntoPath substitutes a
 * user name into a shell folder path. Live tests then run ConsoleUserName, GetConsoleUserFolder
 * and ShellOwnerUserName on the machine itself. The live tests expect the test process to run as
 * the logged-on console user, so that USERNAME, the console session and the shell's owner all name
 * one account.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <io.h>

#include <cstdlib>
#include <string>

#include "system/console_user_folder.h"

// Declared by hand so the test can install its own window as the shell window when no shell is
// running.
extern "C" BOOL WINAPI SetShellWindow(HWND);

namespace {

constexpr int kDesktop = 16;
constexpr int kLocalAppData = 28;

TEST(ConsoleUserFolder, SubstitutionRules) {
    const struct {
        int identifier;
        const char* user;
        const char* reported;
        const char* expected;
    } cases[] = {
        {kLocalAppData, "trader", "C:\\Users\\admin\\AppData\\Local", "C:\\Users\\trader\\AppData\\Local"},
        {kDesktop, "trader", "C:\\Users\\admin\\Desktop", "C:\\Users\\trader\\desktop"},
        // A redirected desktop keeps only its first two components.
        {kDesktop, "trader", "D:\\Profiles\\Desk\\Work", "D:\\Profiles\\trader\\desktop"},
        {kDesktop, "trader", "D:\\Desk", "D:\\Desk"},
        {kLocalAppData, "trader", "C:\\Users\\admin", "C:\\Users\\admin"},
        {kLocalAppData, "trader", "", ""},
        // The profile segment is the account name, whatever the profile folder is called.
        {kLocalAppData, "trader", "C:\\Users\\trader.CORP\\AppData\\Local", "C:\\Users\\trader\\AppData\\Local"},
        // No user name: the shell's path is kept rather than one with an empty segment.
        {kLocalAppData, "", "C:\\Users\\admin\\AppData\\Local", "C:\\Users\\admin\\AppData\\Local"},
        {kDesktop, "", "C:\\Users\\admin\\Desktop", "C:\\Users\\admin\\Desktop"},
    };
    // Each case starts from the reported path, which the function rewrites in place.
    for (const auto& c : cases) {
        std::string path = c.reported;
        PutConsoleUserIntoPath(c.identifier, c.user, path);
        EXPECT_EQ(path, c.expected) << c.identifier << " " << c.user << " " << c.reported;
    }
}

TEST(ConsoleUserFolder, ConsoleSessionUserIsTheLoggedOnAccount) {
    // USERNAME names the account running the tests. That account is expected to be the console
    // session's user.
    const char* account = std::getenv("USERNAME");
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(ConsoleUserName(), account);
}

TEST(ConsoleUserFolder, RealFoldersOfTheConsoleUser) {
    const std::string user = ConsoleUserName();
    std::string local;
    GetConsoleUserFolder(kLocalAppData, local);
    // The user must appear as a whole path segment, and the folder must exist on disk.
    EXPECT_NE(local.find("\\" + user + "\\"), std::string::npos) << local;
    EXPECT_EQ(_access(local.c_str(), 0), 0) << local;

    std::string desktop = "keep:";
    GetConsoleUserFolder(kDesktop, desktop);
    // The output is appended to; the rule counts backslashes from its start.
    EXPECT_EQ(desktop.rfind("keep:", 0), 0u);
    // The last user.size() + 9 characters are checked. For user "trader" that is 15 characters:
    // "\trader\desktop".
    EXPECT_EQ(desktop.substr(desktop.size() - user.size() - 9), "\\" + user + "\\desktop");
}

TEST(ConsoleUserFolder, ShellOwnerIsFoundThroughTheShellWindowsToken) {
    // With no shell window present, a 1x1 popup of this process is made the shell window. Its
    // owner is then the test's own user.
    if (!GetShellWindow()) {
        HWND window = CreateWindowExW(0, L"STATIC", L"shell", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(SetShellWindow(window));
    }
    EXPECT_EQ(ShellOwnerUserName(), ConsoleUserName());
}

}  // namespace
