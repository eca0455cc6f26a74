/*
 * Tests the install log and MakeParentFolders. The log tests pin the line format: a bracketed time
 * with milliseconds, two tabs, the text in GBK, then CRLF. They also show that lines are written
 * only while InstallLogFile is open, and are flushed at once. The folder tests swap
 * g_showFolderError for a recorder, so error boxes become captured paths. They check which folders
 * get made for backslash paths, GBK trail bytes, a missing drive and an over-long path.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "install/install_log.h"
#include "tests/support/scratch.h"

namespace {

// Paths the error box would have shown, in call order. Each BoxRecorder clears it.
std::vector<std::string> g_boxes;
void RecordBox(const char* path) { g_boxes.push_back(path); }

// Installs RecordBox for one test's scope and restores ShowFolderErrorBox on destruction. A
// failing assertion therefore cannot leave the recorder in place for later tests.
struct BoxRecorder {
    BoxRecorder() {
        g_boxes.clear();
        g_showFolderError = RecordBox;
    }
    ~BoxRecorder() { g_showFolderError = ShowFolderErrorBox; }
};

TEST(InstallLog, LineIsTimePrefixTwoTabsGbkTextAndCrLf) {
    SYSTEMTIME time = {};
    time.wHour = 9;
    time.wMinute = 5;
    time.wSecond = 3;
    time.wMilliseconds = 7;
    // Fields are zero-padded: 9:5:3 with 7 ms becomes "09:05:03 007". The text arrives converted
    // to GBK bytes.
    EXPECT_EQ(FormatInstallLogLine(time, "下载服务依赖库"),
              "[09:05:03 007]\t\t\xCF\xC2\xD4\xD8\xB7\xFE\xCE\xF1\xD2\xC0\xC0\xB5\xBF\xE2\r\n");
    time.wHour = 23;
    time.wMinute = 59;
    time.wSecond = 59;
    time.wMilliseconds = 999;
    // An empty text still yields the time prefix, both tabs and CRLF.
    EXPECT_EQ(FormatInstallLogLine(time, ""), "[23:59:59 999]\t\t\r\n");
}

TEST(InstallLog, WritesWholeFlushedLinesOnlyWhileOpen) {
    const std::string path = FreshFolder("write") + "\\install.log";
    // Before the file is open, the call writes nothing and does not fail. The size checks below
    // show this line never reaches the file.
    WriteInstallLog("before the log is open");
    ASSERT_EQ(fopen_s(&InstallLogFile, path.c_str(), "wb"), 0);
    WriteInstallLog("first");
    // Flushed at once: readable while the stream is still open.
    const std::string afterFirst = ReadWholeFile(path);
    WriteInstallLog("安装失败");
    WriteInstallLog(nullptr);
    CloseInstallLog();
    EXPECT_EQ(InstallLogFile, nullptr);
    WriteInstallLog("after close");

    // 16 is the 14-character time prefix plus two tabs, 5 is "first", and 2 is CRLF.
    ASSERT_EQ(afterFirst.size(), 16u + 5 + 2);
    EXPECT_EQ(afterFirst.substr(14), "\t\tfirst\r\n");
    const std::string all = ReadWholeFile(path);
    // The second line adds 8 GBK bytes for four characters. The null text and the write after
    // close add nothing.
    ASSERT_EQ(all.size(), afterFirst.size() + 16 + 8 + 2);
    const std::string second = all.substr(afterFirst.size());
    // The time is real here, so only the prefix's fixed punctuation is checked.
    EXPECT_EQ(second[0], '[');
    EXPECT_EQ(second[3], ':');
    EXPECT_EQ(second[9], ' ');
    EXPECT_EQ(second[13], ']');
    EXPECT_EQ(second.substr(14), "\t\t\xB0\xB2\xD7\xB0\xCA\xA7\xB0\xDC\r\n");
}

TEST(MakeParentFolders, CreatesEachFolderBeforeABackslashButNeverTheLastComponent) {
    BoxRecorder boxes;
    const std::string base = FreshFolder("tree");
    // The last component is taken as a file name, so only a and b become folders.
    ASSERT_TRUE(MakeParentFolders((base + "\\a\\b\\install.log").c_str()));
    EXPECT_TRUE(Exists(base + "\\a\\b"));
    EXPECT_FALSE(Exists(base + "\\a\\b\\install.log"));
    // Again, with every folder present.
    ASSERT_TRUE(MakeParentFolders((base + "\\a\\b\\install.log").c_str()));
    // Only backslashes separate: nothing after a forward slash is created.
    ASSERT_TRUE(MakeParentFolders((base + "\\c\\d/x.ini").c_str()));
    EXPECT_TRUE(Exists(base + "\\c"));
    EXPECT_FALSE(Exists(base + "\\c\\d"));
    EXPECT_TRUE(g_boxes.empty());
}

TEST(MakeParentFolders, ABackslashByteInsideAGbkCharacterIsNoSeparator) {
    BoxRecorder boxes;
    const std::string base = FreshFolder("gbk");
    const std::string folder = base + "\\\x87\x5C\xB1\xED";  // 嘰表: 0x5C is the first character's trail byte
    ASSERT_TRUE(MakeParentFolders((folder + "\\install.log").c_str()));
    EXPECT_TRUE(Exists(folder));
    // Nothing else was made: no stray folder named after the lead byte.
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((base + "\\*").c_str(), &entry);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    do {
        if (std::string(entry.cFileName) != "." && std::string(entry.cFileName) != "..") names.push_back(entry.cFileName);
    } while (FindNextFileA(find, &entry));
    FindClose(find);
    EXPECT_EQ(names, std::vector<std::string>{"\x87\x5C\xB1\xED"});
    EXPECT_TRUE(g_boxes.empty());
}

TEST(MakeParentFolders, FailureShowsTheFolderAndStops) {
    BoxRecorder boxes;
    DWORD drives = GetLogicalDrives();
    char letter = 'Q';
    while (letter > 'D' && (drives & (1u << (letter - 'A')))) --letter;
    const std::string missingDrive = std::string(1, letter) + ":\\";
    EXPECT_FALSE(MakeParentFolders((missingDrive + "x\\y\\file").c_str()));
    ASSERT_EQ(g_boxes.size(), 1u);
    // The box shows the first prefix that could not be made, the drive root itself. Nothing deeper
    // is attempted after it.
    EXPECT_EQ(g_boxes[0], missingDrive);
}

TEST(MakeParentFolders, RefusesAPathTooLongForItsBufferWithTheWholePathShown) {
    BoxRecorder boxes;
    const std::string base = FreshFolder("long");
    std::string path = base + "\\first\\";
    while (path.size() < 300) path += "segment\\";
    path += "file.txt";
    EXPECT_FALSE(MakeParentFolders(path.c_str()));
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], path);
    // Not even the first folder exists afterwards, so the length check comes before any folder is
    // created.
    EXPECT_FALSE(Exists(base + "\\first"));
}

}  // namespace
