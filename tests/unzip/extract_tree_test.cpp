/*
 * Builds zip archives with the fixture and checks ExtractArchive and TUnzip against them. The
 * checks cover stored and deflated contents, folder entries, and code page 936 names whose trail
 * bytes equal a backslash. They also cover cleared read-only, hidden and system bits, file times
 * taken from the entry's stamp, several destination spellings, and whole replacement of an
 * existing file. The TUnzip test walks one object through Open, ExtractItem, ExtractAll, a reopen,
 * failed opens and a repeated Close, showing which calls need an open archive.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "app/code_page.h"
#include "tests/support/scratch.h"
#include "unzip/extract_archive.h"
#include "unzip/tunzip.h"
#include "zip_fixture.h"

namespace {

const std::string kText = "line one\r\nline two\r\n";

// Nested folders, a folder entry, stored and deflated data over several copy chunks, GBK names
// (the second with 0x5C trail bytes, which are no separators) and attributes that are not applied.
std::vector<ZipEntry> Package() {
    // The third field is the method (0 stored, 8 deflate) and the fourth the external attributes;
    // 3 * 2048 + 77 is 6221 bytes.
    return {
        {"a/b/c.txt", kText},
        {"docs/", "", 0, FILE_ATTRIBUTE_DIRECTORY},
        {"stored.bin", Pattern(3 * 2048 + 77, 1), 0},
        {"data/big.dat", Pattern(300000, 2)},
        {"\xD6\xD0\xCE\xC4/\xCE\xC4\xBC\xFE.txt", "gbk"},
        {"\x95\x5C/\x90\x5C.txt", "trail"},
        {"\x81\x5C/", "", 0, FILE_ATTRIBUTE_DIRECTORY},
        {"readonly.txt", "ro", 8, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
    };
}

// True only for an existing non-folder; the wide API lets the expected names be written as UTF-16
// literals.
bool IsWideFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

TEST(ExtractArchive, WritesTheTreeWithItsBytesAndNormalAttributes) {
    ScratchFolder root("tree");
    const std::string zip = root / "package.zip";
    ASSERT_TRUE(WriteZip(zip, Package()));
    const std::string dst = root / "dst";
    ASSERT_TRUE(ExtractArchive(zip.c_str(), dst.c_str()));

    EXPECT_EQ(ReadWholeFile(dst + "\\a\\b\\c.txt"), kText);
    EXPECT_EQ(ReadWholeFile(dst + "\\stored.bin"), Pattern(3 * 2048 + 77, 1));
    EXPECT_EQ(ReadWholeFile(dst + "\\data\\big.dat"), Pattern(300000, 2));
    EXPECT_TRUE(IsFolder(dst + "\\docs"));
    // The names are code page 936 text, not UTF-8 or single bytes.
    const std::wstring wide = WidenGbk(dst);
    EXPECT_TRUE(IsWideFile(wide + L"\\中文\\文件.txt"));
    EXPECT_TRUE(IsWideFile(wide + L"\\昞\\怽.txt"));
    // Reading back through the raw bytes shows each 0x5C trail byte stayed inside its character
    // instead of splitting the name into folders.
    EXPECT_EQ(ReadWholeFile(dst + "\\\x95\x5C\\\x90\x5C.txt"), "trail");
    // The folder entry whose name ends in a 0x5C trail byte must still become a folder, not be
    // taken as a trailing separator.
    const DWORD folder = GetFileAttributesW((wide + L"\\乗").c_str());
    EXPECT_TRUE(folder != INVALID_FILE_ATTRIBUTES && (folder & FILE_ATTRIBUTE_DIRECTORY));

    const DWORD attributes = GetFileAttributesA((dst + "\\readonly.txt").c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    // The entry asked for read-only, hidden and system, yet none of the three may be set on the
    // extracted file.
    EXPECT_EQ(attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM), 0u);
    EXPECT_EQ(ReadWholeFile(dst + "\\readonly.txt"), "ro");
}

TEST(ExtractArchive, FileTimesAreTheEntrysLocalTimeAndAccessIsLeftAlone) {
    ScratchFolder root("times");
    const std::string zip = root / "package.zip";
    ASSERT_TRUE(WriteZip(zip, {{"t.txt", kText}}));
    ASSERT_TRUE(ExtractArchive(zip.c_str(), root.path().c_str()));

    // The stamp is taken as local time; converting it to UTC with LocalFileTimeToFileTime gives
    // the value the file must carry.
    SYSTEMTIME stamped = {2021, 3, 0, 11, 15, 26, 52, 0};
    FILETIME local;
    FILETIME expected;
    ASSERT_TRUE(SystemTimeToFileTime(&stamped, &local));
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &expected));

    HANDLE file = CreateFileA((root / "t.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME created;
    FILETIME accessed;
    FILETIME written;
    ASSERT_TRUE(GetFileTime(file, &created, &accessed, &written));
    CloseHandle(file);
    // Creation and last write both equal the entry's time, while access must differ, being left at
    // the moment of extraction.
    EXPECT_EQ(CompareFileTime(&created, &expected), 0);
    EXPECT_EQ(CompareFileTime(&written, &expected), 0);
    EXPECT_GT(CompareFileTime(&accessed, &expected), 0);
}

TEST(ExtractArchive, DestinationSpellingsGiveTheSameTree) {
    ScratchFolder root("spellings");
    const std::string zip = root / "package.zip";
    ASSERT_TRUE(WriteZip(zip, {{"a/b/c.txt", kText}}));
    std::string forward = root.path() + "\\forward\\";
    std::replace(forward.begin(), forward.end(), '\\', '/');
    // Each pair is a destination spelling and the plain folder where the tree must land.
    const std::pair<std::string, std::string> cases[] = {
        {root / "plain", root / "plain"},
        {root / "trailing\\", root / "trailing"},
        {root / "doubled\\\\", root / "doubled"},
        {forward, root / "forward"},
        // Ends in a character whose trail byte is 0x5C: no separator of its own.
        {root / "\x95\x5C", root / "\x95\x5C"},
    };
    for (const auto& [destination, folder] : cases) {
        EXPECT_TRUE(ExtractArchive(zip.c_str(), destination.c_str())) << destination;
        EXPECT_EQ(ReadWholeFile(folder + "\\a\\b\\c.txt"), kText) << destination;
    }
}

// The old file is 5000 bytes, longer than the new content, so a write that kept the old length
// would leave trailing 'o' bytes.
TEST(ExtractArchive, ReplacesAnExistingFileWhole) {
    ScratchFolder root("replace");
    const std::string zip = root / "package.zip";
    ASSERT_TRUE(WriteZip(zip, {{"a/c.txt", kText}}));
    CreateDirectoryA((root / "a").c_str(), nullptr);
    WriteWholeFile(root / "a\\c.txt", std::string(5000, 'o'));
    ASSERT_TRUE(ExtractArchive(zip.c_str(), root.path().c_str()));
    EXPECT_EQ(ReadWholeFile(root / "a\\c.txt"), kText);
}

TEST(TUnzip, OpenResolvesTheFullPathAndItsFolder) {
    ScratchFolder root("open");
    CreateDirectoryA((root / "sub").c_str(), nullptr);
    ASSERT_TRUE(WriteZip(root / "sub\\first.zip", {{"one.txt", "1"}, {"two.txt", "2"}}));
    ASSERT_TRUE(WriteZip(root / "second.zip", {{"other.txt", "o"}}));
    std::string forward = root / "sub/x/../first.zip";
    std::replace(forward.begin(), forward.end(), '\\', '/');

    TUnzip unzip;
    // Before any Open, BaseFolder is empty and ExtractAll fails.
    EXPECT_TRUE(unzip.BaseFolder().empty());
    EXPECT_FALSE(unzip.ExtractAll(root.path().c_str()));
    // The path has forward slashes and an x/.. step; Open resolves it, and BaseFolder is the
    // archive's folder with a trailing backslash.
    ASSERT_TRUE(unzip.Open(forward.c_str()));
    EXPECT_EQ(unzip.BaseFolder(), root / "sub\\");
    // Without a destination the current (first) entry goes beside the archive.
    EXPECT_TRUE(unzip.ExtractItem(nullptr));
    EXPECT_EQ(ReadWholeFile(root / "sub\\one.txt"), "1");
    // Only the current entry was written, not the one after it.
    EXPECT_FALSE(Exists(root / "sub\\two.txt"));
    // Unlike ExtractItem, ExtractAll with no destination fails.
    EXPECT_FALSE(unzip.ExtractAll(nullptr));

    // Reopening replaces the archive.
    ASSERT_TRUE(unzip.Open((root / "second.zip").c_str()));
    EXPECT_EQ(unzip.BaseFolder(), root.path() + "\\");
    ASSERT_TRUE(unzip.ExtractAll((root / "out").c_str()));
    EXPECT_EQ(ReadWholeFile(root / "out\\other.txt"), "o");
    // The out folder holds nothing from the first archive, so the reopen fully replaced it.
    EXPECT_FALSE(Exists(root / "out\\one.txt"));

    // A failed Open leaves the object closed: BaseFolder is cleared and ExtractItem fails.
    EXPECT_FALSE(unzip.Open(nullptr));
    EXPECT_TRUE(unzip.BaseFolder().empty());
    EXPECT_FALSE(unzip.ExtractItem(root.path().c_str()));
    EXPECT_FALSE(unzip.Open(""));
    EXPECT_FALSE(unzip.Open((root / "missing.zip").c_str()));
    // Close may be called twice, even on an object already left closed by the failed opens.
    unzip.Close();
    unzip.Close();
}

}  // namespace
