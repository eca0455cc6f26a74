/*
 * Tests DeletePath against real folders below FreshFolder: a whole tree with a GBK name, a nested
 * folder and a read-only file, one file among its neighbours, a path written with forward slashes,
 * missing paths, and wildcard or empty paths that must fail and leave every file in place. Each
 * test makes its own root and removes it with RemoveTree, so a failed delete leaves no files
 * behind for the next test.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "system/delete_path.h"
#include "tests/support/scratch.h"

namespace {

TEST(DeletePath, RemovesAWholeTreeWithoutAsking) {
    const std::string root = FreshFolder("delete-tree");
    const std::string tree = root + "\\staging";
    // A GBK folder name, a nested folder and a read-only file: all go without a question.
    CreateDirectoryA(tree.c_str(), nullptr);
    CreateDirectoryA((tree + "\\日志").c_str(), nullptr);
    CreateDirectoryA((tree + "\\日志\\deep").c_str(), nullptr);
    WriteWholeFile(tree + "\\日志\\deep\\install.log", "line\r\n");
    WriteWholeFile(tree + "\\base.zip", "PK");
    // The read-only attribute is set only after the file is written; DeletePath must still remove
    // the file without a question.
    SetFileAttributesA((tree + "\\base.zip").c_str(), FILE_ATTRIBUTE_READONLY);

    EXPECT_TRUE(DeletePath(tree));
    EXPECT_FALSE(Exists(tree));
    // Only the staging tree goes and the root that held it stays, which shows the delete did not
    // reach the parent.
    EXPECT_TRUE(Exists(root));
    RemoveTree(root);
}

TEST(DeletePath, RemovesOneFileAndLeavesItsNeighbours) {
    const std::string root = FreshFolder("delete-file");
    WriteWholeFile(root + "\\summary.ini", "[a]");
    WriteWholeFile(root + "\\config.zip", "PK");

    EXPECT_TRUE(DeletePath(root + "\\summary.ini"));
    EXPECT_FALSE(Exists(root + "\\summary.ini"));
    EXPECT_TRUE(Exists(root + "\\config.zip"));
    RemoveTree(root);
}

TEST(DeletePath, AcceptsForwardSlashesFromPackageNames) {
    const std::string root = FreshFolder("delete-slash");
    CreateDirectoryA((root + "\\fix").c_str(), nullptr);
    WriteWholeFile(root + "\\fix\\runtime.zip", "PK");

    EXPECT_TRUE(DeletePath(root + "/fix/runtime.zip"));
    EXPECT_FALSE(Exists(root + "\\fix\\runtime.zip"));
    // The containing folder survives, so only the named file was deleted even though the path used
    // slashes.
    EXPECT_TRUE(Exists(root + "\\fix"));
    RemoveTree(root);
}

TEST(DeletePath, MissingPathIsAFailure) {
    const std::string root = FreshFolder("delete-missing");
    EXPECT_FALSE(DeletePath(root + "\\no such folder"));
    // A missing folder and a file under that missing folder both count as failures, not as nothing
    // to do.
    EXPECT_FALSE(DeletePath(root + "\\no such folder\\file.zip"));
    RemoveTree(root);
}

TEST(DeletePath, RefusesPathsTheShellWouldWiden) {
    const std::string root = FreshFolder("delete-pattern");
    WriteWholeFile(root + "\\a.zip", "PK");
    WriteWholeFile(root + "\\b.zip", "PK");

    EXPECT_FALSE(DeletePath(root + "\\*.zip"));
    EXPECT_FALSE(DeletePath(root + "\\?.zip"));
    EXPECT_FALSE(DeletePath(""));
    EXPECT_TRUE(Exists(root + "\\a.zip"));
    EXPECT_TRUE(Exists(root + "\\b.zip"));
    RemoveTree(root);
}

}  // namespace
