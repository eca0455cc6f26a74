/*
 * Tests CreateFolderTree on three kinds of path. A bare drive or root counts as already existing,
 * and a null path fails. Every missing level is created whatever mix of forward, back or doubled
 * separators the path uses, and a second call on the finished tree still succeeds. The call fails
 * when a file stands where a folder should go, or when the drive does not exist.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "tests/support/scratch.h"
#include "unzip/create_folder_tree.h"

namespace {

TEST(CreateFolderTree, ADriveAloneIsTakenAsExisting) {
    for (const char* path : {"C:\\", "C:", "C:/", "\\\\"}) {
        EXPECT_TRUE(CreateFolderTree(path)) << path;
    }
    EXPECT_FALSE(CreateFolderTree(nullptr));
}

TEST(CreateFolderTree, CreatesEveryMissingFolderWhateverTheSeparators) {
    ScratchFolder root("tree");
    struct Case {
        std::string path;
        std::string deepest;
    };
    std::string forward = root.path();
    std::replace(forward.begin(), forward.end(), '\\', '/');
    // Each case pairs one spelling of a path with the plain backslash form of the deepest folder
    // it must create.
    const Case cases[] = {
        {root / "x\\y\\\\", root / "x\\y"},
        {forward + "/f1//f2/", root / "f1\\f2"},
        {root.path() + "\\\\d1\\d2\\d3", root / "d1\\d2\\d3"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(CreateFolderTree(c.path.c_str())) << c.path;
        EXPECT_TRUE(IsFolder(c.deepest)) << c.path;
        // Again with everything present.
        EXPECT_TRUE(CreateFolderTree(c.path.c_str())) << c.path;
    }
}

TEST(CreateFolderTree, FailsWhereNoFolderCanBeMade) {
    ScratchFolder root("tree-fail");
    WriteWholeFile(root / "file", "a file where a folder should go");
    EXPECT_FALSE(CreateFolderTree((root / "file").c_str()));
    EXPECT_FALSE(CreateFolderTree((root / "file\\below").c_str()));

    const DWORD drives = GetLogicalDrives();
    char letter = 'Q';
    while (letter > 'D' && (drives & (1u << (letter - 'A')))) --letter;
    const std::string missing = std::string(1, letter) + ":\\x\\y";
    EXPECT_FALSE(CreateFolderTree(missing.c_str()));
}

}  // namespace
