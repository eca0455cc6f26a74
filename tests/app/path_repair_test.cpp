/*
 * Tests the PATH repair. PathWithSystemFolder is a pure function checked against a table.
 * RepairPath rewrites this process's PATH and runs in a fixture that saves and restores both PATH
 * and SystemRoot. The table shows the system folder is appended even when already listed, with a
 * semicolon added before it when missing and always after it. A system folder that is too long
 * adds only the semicolon.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/path_repair.h"

namespace {

// Asks for the size first, then reads with one spare unit. The returned length excludes the
// terminator, so the result is PATH exactly, or empty when PATH is unset (size 0, one-unit buffer,
// length 0).
std::wstring ProcessPath() {
    const DWORD size = GetEnvironmentVariableW(L"PATH", nullptr, 0);
    std::vector<wchar_t> buffer(size + 1);
    const DWORD length = GetEnvironmentVariableW(L"PATH", buffer.data(), size + 1);
    return std::wstring(buffer.data(), length);
}

TEST(PathRepair, AppendsTheSystemFolder) {
    struct Case {
        const char* name;
        std::wstring path;
        std::string systemRoot;
        std::wstring expected;
    };
    // A root of 1100 characters makes the system folder too long, so "x" only gains a trailing
    // semicolon.
    const std::string longRoot(1100, 'r');
    const Case cases[] = {
        {"empty", L"", "C:\\windows", L"C:\\windows\\system32;"},
        {"no trailing semicolon", L"C:\\a;C:\\b", "C:\\windows", L"C:\\a;C:\\b;C:\\windows\\system32;"},
        {"trailing semicolon", L"C:\\a;C:\\b;", "C:\\windows", L"C:\\a;C:\\b;C:\\windows\\system32;"},
        {"already listed", L"C:\\windows\\system32", "C:\\windows",
         L"C:\\windows\\system32;C:\\windows\\system32;"},
        {"semicolon only in the middle", L"a;b", "D:\\w", L"a;b;D:\\w\\system32;"},
        {"GBK system root", L"x", "C:\\\xCF\xB5\xCD\xB3", L"x;C:\\系统\\system32;"},
        {"system folder too long", L"x", longRoot, L"x;"},
    };
    for (const Case& c : cases) {
        // The root is given as narrow bytes and compared against wide text. The GBK case shows the
        // root is widened as GBK, whatever the process code page.
        EXPECT_EQ(PathWithSystemFolder(c.path, c.systemRoot.c_str()), c.expected) << c.name;
    }
}

class ProcessPathRepair : public ::testing::Test {
protected:
    void SetUp() override {
        // Both variables are saved before each test, because RepairPath writes PATH and one test
        // removes SystemRoot.
        saved_ = ProcessPath();
        const char* root = getenv("SystemRoot");
        ASSERT_NE(root, nullptr) << "the test needs SystemRoot";
        root_ = root;
    }
    void TearDown() override {
        SetEnvironmentVariableW(L"PATH", saved_.c_str());
        // SystemRoot is restored through the C runtime, the same call the test used to remove it.
        _putenv_s("SystemRoot", root_.c_str());
    }
    std::wstring saved_;
    std::string root_;
};

TEST_F(ProcessPathRepair, CarriesALongPathOverWhole) {
    // The platform holds at most 32,767 units per variable, well inside the read buffer; a long
    // value must still arrive whole, with the system folder after it.
    std::wstring longPath;
    // Numbered folders are added until the value reaches 32,000 units, close to the platform
    // limit.
    for (int i = 0; longPath.size() < 32000; ++i) longPath += L"C:\\folder" + std::to_wstring(i) + L";";
    longPath += L"C:\\last";
    ASSERT_TRUE(SetEnvironmentVariableW(L"PATH", longPath.c_str()));
    RepairPath();
    const std::wstring expected = longPath + L";" + std::wstring(root_.begin(), root_.end()) + L"\\system32;";
    const std::wstring repaired = ProcessPath();
    // Compared without printing: a failure would dump 32,000 characters.
    EXPECT_EQ(repaired.size(), expected.size());
    EXPECT_TRUE(repaired == expected) << "first difference at "
                                      << std::mismatch(repaired.begin(), repaired.end(), expected.begin(),
                                                       expected.end()).first - repaired.begin();
}

TEST_F(ProcessPathRepair, WithoutSystemRootThePathStaysAsInherited) {
    ASSERT_TRUE(SetEnvironmentVariableW(L"PATH", L"C:\\only"));
    // An empty value given to _putenv_s removes SystemRoot from the environment. With no root,
    // PATH stays exactly as it was set.
    ASSERT_EQ(_putenv_s("SystemRoot", ""), 0);
    RepairPath();
    EXPECT_EQ(ProcessPath(), L"C:\\only");
}

TEST_F(ProcessPathRepair, EmptyPath) {
    // A null value deletes PATH. The repair then starts from an empty value, and the result is the
    // system folder and a semicolon alone.
    ASSERT_TRUE(SetEnvironmentVariableW(L"PATH", nullptr));
    RepairPath();
    EXPECT_EQ(ProcessPath(), std::wstring(root_.begin(), root_.end()) + L"\\system32;");
}

}  // namespace
