/*
 * Exercises FolderSwap, which replaces an installation folder with a staging folder through three
 * calls that each test makes in order: MoveOldAside, then MoveStagingIntoPlace, then
 * DeleteMovedAside. Each test builds small trees in a scratch folder of its own and afterwards
 * checks which folder holds which tree. Failures come either from HeldOpen, which keeps a folder
 * or file open while the swap runs, or from replacing the global g_renameFolder hook with a filter
 * that refuses some targets. TearDown puts the real RenameFolder back, so a replaced hook never
 * reaches the next test.
 */
#include <gtest/gtest.h>

#include <string>

#include "install/folder_swap.h"
#include "tests/support/scratch.h"

namespace {

// An installation and a staging folder side by side, each a small tree that says which one it is.
class FolderSwapTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Naming the scratch folder after the running test keeps each test's folders apart from
        // the others'.
        root_ = FreshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        install_ = root_ + "\\NOrvantis";
        // The three folders are siblings sharing one prefix, e.g. root\NOrvantis,
        // root\NOrvantistemp and root\NOrvantisbackup. aside_ is never passed to FolderSwap; it is
        // only the name the tests expect FolderSwap to choose.
        staging_ = install_ + "temp";
        aside_ = install_ + "backup";
    }
    void TearDown() override {
        // Restored before the tree is removed, so the cleanup and every later test use real
        // renames even after a test swapped the hook.
        g_renameFolder = RenameFolder;
        RemoveTree(root_);
    }

    static void MakeTree(const std::string& folder, const std::string& which) {
        // Two files, one of them in a subfolder, so a rename that moved only part of the tree
        // would show up in Holds.
        WriteWholeFile(folder + "\\which.txt", which);
        WriteWholeFile(folder + "\\bin\\runtime.dll", which + " runtime");
    }
    // The tree at `folder` is the complete one made by MakeTree with `which`.
    static ::testing::AssertionResult Holds(const std::string& folder, const std::string& which) {
        if (ReadWholeFile(folder + "\\which.txt") != which ||
            ReadWholeFile(folder + "\\bin\\runtime.dll") != which + " runtime")
            return ::testing::AssertionFailure() << folder << " does not hold the " << which << " tree";
        return ::testing::AssertionSuccess();
    }

    std::string root_, install_, staging_, aside_;
};

// The hook is a plain function pointer with no room for state, so the refused target is passed to
// FailRenamesOntoTarget through this global.
std::string g_failRenamesTo;
// Fails every rename onto g_failRenamesTo, as when something recreated the installation folder.
bool FailRenamesOntoTarget(const std::string& from, const std::string& to) {
    // The check short-circuits before RenameFolder is called, so a refused rename leaves both
    // folders as they were; every other rename goes through.
    return to != g_failRenamesTo && RenameFolder(from, to);
}

TEST_F(FolderSwapTest, FirstInstallationRenamesStagingIntoPlace) {
    MakeTree(staging_, "new");
    FolderSwap swap(install_, staging_);
    ASSERT_TRUE(swap.MoveOldAside());
    // When there is nothing to move aside, the aside name stays empty and DeleteMovedAside still
    // reports success.
    EXPECT_EQ(swap.MovedAsideFolder(), "");
    EXPECT_EQ(swap.MoveStagingIntoPlace(), SwapOutcome::Swapped);
    EXPECT_TRUE(swap.DeleteMovedAside());
    EXPECT_TRUE(Holds(install_, "new"));
    EXPECT_FALSE(Exists(staging_));
    EXPECT_FALSE(Exists(aside_));
}

TEST_F(FolderSwapTest, UpgradeKeepsTheOldInstallationUntilTheNewOneIsInPlace) {
    MakeTree(install_, "old");
    MakeTree(staging_, "new");
    FolderSwap swap(install_, staging_);
    ASSERT_TRUE(swap.MoveOldAside());
    EXPECT_EQ(swap.MovedAsideFolder(), aside_);
    EXPECT_TRUE(Holds(aside_, "old"));
    // Between the two renames the installation path is empty, and the old tree exists only aside.
    EXPECT_FALSE(Exists(install_));

    EXPECT_EQ(swap.MoveStagingIntoPlace(), SwapOutcome::Swapped);
    EXPECT_TRUE(Holds(aside_, "old"));
    EXPECT_TRUE(swap.DeleteMovedAside());
    EXPECT_TRUE(Holds(install_, "new"));
    EXPECT_FALSE(Exists(staging_));
    EXPECT_FALSE(Exists(aside_));
}

TEST_F(FolderSwapTest, AFileOpenInsideTheInstallationDoesNotStopTheSwap) {
    MakeTree(install_, "old");
    MakeTree(staging_, "new");
    // A file open inside the folder does not stop the folder itself from being renamed, unlike
    // holding the folder open in the next test.
    HeldOpen file(install_ + "\\bin\\runtime.dll");
    ASSERT_TRUE(file.Holding());
    FolderSwap swap(install_, staging_);
    ASSERT_TRUE(swap.MoveOldAside());
    EXPECT_EQ(swap.MoveStagingIntoPlace(), SwapOutcome::Swapped);
    EXPECT_TRUE(Holds(install_, "new"));
    EXPECT_TRUE(Holds(aside_, "old"));
}

TEST_F(FolderSwapTest, AHeldInstallationFolderIsLeftUntouched) {
    MakeTree(install_, "old");
    MakeTree(staging_, "new");
    HeldOpen folder(install_);
    ASSERT_TRUE(folder.Holding());
    FolderSwap swap(install_, staging_);
    // The swap is refused before anything moves: staging stays where it is and no aside folder is
    // created.
    EXPECT_FALSE(swap.MoveOldAside());
    EXPECT_EQ(swap.MovedAsideFolder(), "");
    EXPECT_TRUE(Holds(install_, "old"));
    EXPECT_TRUE(Holds(staging_, "new"));
    EXPECT_FALSE(Exists(aside_));
}

TEST_F(FolderSwapTest, AHeldStagingFolderPutsTheOldInstallationBack) {
    MakeTree(install_, "old");
    MakeTree(staging_, "new");
    HeldOpen folder(staging_);
    ASSERT_TRUE(folder.Holding());
    FolderSwap swap(install_, staging_);
    ASSERT_TRUE(swap.MoveOldAside());
    // The staging rename fails, so the old tree goes back from aside to the installation path and
    // the aside name is cleared.
    EXPECT_EQ(swap.MoveStagingIntoPlace(), SwapOutcome::OldRestored);
    EXPECT_EQ(swap.MovedAsideFolder(), "");
    EXPECT_TRUE(Holds(install_, "old"));
    EXPECT_TRUE(Holds(staging_, "new"));
    EXPECT_FALSE(Exists(aside_));
}

TEST_F(FolderSwapTest, WhenBothRenamesFailBothInstallationsStayOnDisk) {
    MakeTree(install_, "old");
    MakeTree(staging_, "new");
    g_failRenamesTo = install_;
    FolderSwap swap(install_, staging_);
    // Moving aside still uses the real rename. The hook is set only afterwards, so both the
    // staging rename and the restore onto install_ are refused.
    ASSERT_TRUE(swap.MoveOldAside());
    g_renameFolder = FailRenamesOntoTarget;
    // Neither tree ends up in place: the new one is only in staging and the old one only aside.
    EXPECT_EQ(swap.MoveStagingIntoPlace(), SwapOutcome::NewOnlyInStaging);
    EXPECT_TRUE(Holds(staging_, "new"));
    EXPECT_TRUE(Holds(aside_, "old"));
    EXPECT_FALSE(Exists(install_));
}

TEST_F(FolderSwapTest, AFailedFirstInstallationLeavesOnlyTheStagingFolder) {
    MakeTree(staging_, "new");
    HeldOpen folder(staging_);
    ASSERT_TRUE(folder.Holding());
    FolderSwap swap(install_, staging_);
    ASSERT_TRUE(swap.MoveOldAside());
    // With no old installation there is nothing to restore, so the outcome is NewOnlyInStaging
    // rather than OldRestored.
    EXPECT_EQ(swap.MoveStagingIntoPlace(), SwapOutcome::NewOnlyInStaging);
    EXPECT_TRUE(Holds(staging_, "new"));
    EXPECT_FALSE(Exists(install_));
}

TEST_F(FolderSwapTest, AStaleCopyFromAnInterruptedRunIsReplaced) {
    MakeTree(install_, "old");
    MakeTree(staging_, "new");
    MakeTree(aside_, "stale");
    // A file that only the stale tree has proves that the stale folder was removed rather than
    // merged into.
    WriteWholeFile(aside_ + "\\only-in-stale.txt", "stale");
    FolderSwap swap(install_, staging_);
    ASSERT_TRUE(swap.MoveOldAside());
    EXPECT_EQ(swap.MovedAsideFolder(), aside_);
    EXPECT_TRUE(Holds(aside_, "old"));
    EXPECT_FALSE(Exists(aside_ + "\\only-in-stale.txt"));
}

TEST_F(FolderSwapTest, AStaleCopyThatCannotBeRemovedGivesWayToAFreshName) {
    MakeTree(install_, "old");
    MakeTree(staging_, "new");
    MakeTree(aside_, "stale");
    HeldOpen folder(aside_);
    ASSERT_TRUE(folder.Holding());
    FolderSwap swap(install_, staging_);
    ASSERT_TRUE(swap.MoveOldAside());
    // The held stale folder cannot be removed, so the suffix 1 is appended to the aside name. That
    // folder is deleted at the end, while the held one stays.
    EXPECT_EQ(swap.MovedAsideFolder(), aside_ + "1");
    EXPECT_TRUE(Holds(aside_ + "1", "old"));
    EXPECT_EQ(swap.MoveStagingIntoPlace(), SwapOutcome::Swapped);
    EXPECT_TRUE(swap.DeleteMovedAside());
    EXPECT_TRUE(Holds(install_, "new"));
    EXPECT_FALSE(Exists(aside_ + "1"));
}

TEST_F(FolderSwapTest, AStaleCopyIsLeftAloneWhenNoInstallationIsInPlace) {
    // An earlier run stopped between its two renames: the copy aside is the only old installation.
    MakeTree(aside_, "old");
    MakeTree(staging_, "new");
    FolderSwap swap(install_, staging_);
    ASSERT_TRUE(swap.MoveOldAside());
    EXPECT_EQ(swap.MoveStagingIntoPlace(), SwapOutcome::Swapped);
    EXPECT_TRUE(swap.DeleteMovedAside());
    EXPECT_TRUE(Holds(install_, "new"));
    // DeleteMovedAside succeeds, yet the old tree in aside_ survives, because this run moved
    // nothing aside.
    EXPECT_TRUE(Holds(aside_, "old"));
}

}  // namespace
