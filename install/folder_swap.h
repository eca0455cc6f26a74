// Replacing the installation folder by the staging folder without ever leaving the user with no
// complete installation: the old folder is moved aside instead of deleted, the staging folder is
// renamed into its place, and only then is the moved-aside copy removed. If the rename fails, the old
// folder is moved back.
#pragma once

#include <string>

// Renames a folder (or file) within its volume; never replaces an existing target. GBK paths.
bool RenameFolder(const std::string& from, const std::string& to);
// The rename the swap uses. Tests replace it to make a chosen rename fail.
using FolderRename = bool (*)(const std::string& from, const std::string& to);
extern FolderRename g_renameFolder;

// True when something of that name exists, or when its absence cannot be confirmed.
bool PathMayExist(const std::string& path);

enum class SwapOutcome {
    Swapped,           // the staging folder is the installation folder now
    OldRestored,       // the staging folder could not be renamed; the old installation is back in place
    NewOnlyInStaging,  // nothing is in place: the staging folder holds the only installation that is
                       // complete where the installer will look for it
};

class FolderSwap {
public:
    FolderSwap(std::string installFolder, std::string stagingFolder);

    // Moves an existing installation folder aside, first removing a copy an interrupted earlier run
    // left under the aside name (or choosing a fresh name when that copy cannot be removed). True when
    // there was nothing to move or it moved; false when it is held, and then nothing was touched.
    bool MoveOldAside();
    // Renames the staging folder into place; on failure moves the old installation back.
    SwapOutcome MoveStagingIntoPlace();
    // Removes the moved-aside copy once the new installation is in place. True when it is gone.
    bool DeleteMovedAside();

    // The name the old installation was moved to; empty while nothing was moved aside.
    const std::string& MovedAsideFolder() const { return movedAside_; }

private:
    std::string installFolder_;
    std::string stagingFolder_;
    std::string movedAside_;
};
