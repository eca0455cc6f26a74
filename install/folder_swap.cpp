#include "install/folder_swap.h"

#include <windows.h>

#include <utility>

#include "app/code_page.h"
#include "system/delete_path.h"

FolderRename g_renameFolder = RenameFolder;

namespace {
// The aside name, then numbered ones for when a leftover copy cannot be removed (a file of it in use).
constexpr const char kAsideSuffix[] = "backup";
constexpr int kAsideNames = 10;
}  // namespace

bool RenameFolder(const std::string& from, const std::string& to) {
    const std::wstring source = WidenGbk(from);
    const std::wstring target = WidenGbk(to);
    if (source.empty() || target.empty()) return false;
    // No replace flag: a rename onto an existing name must fail, never merge or overwrite.
    return MoveFileExW(source.c_str(), target.c_str(), 0) != 0;
}

bool PathMayExist(const std::string& path) {
    const std::wstring wide = WidenGbk(path);
    if (wide.empty()) return true;
    if (GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    const DWORD error = GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

FolderSwap::FolderSwap(std::string installFolder, std::string stagingFolder)
    : installFolder_(std::move(installFolder)), stagingFolder_(std::move(stagingFolder)) {}

bool FolderSwap::MoveOldAside() {
    if (!PathMayExist(installFolder_)) return true;  // a first installation
    for (int i = 0; i < kAsideNames; ++i) {
        std::string aside = installFolder_ + kAsideSuffix;
        if (i > 0) aside += std::to_string(i);
        // Whatever lies under an aside name while an installation folder exists is a stale copy of an
        // interrupted earlier run: the installation in place is the one to keep.
        if (PathMayExist(aside)) DeletePath(aside);
        if (PathMayExist(aside)) continue;
        if (!g_renameFolder(installFolder_, aside)) return false;
        movedAside_ = aside;
        return true;
    }
    return false;
}

SwapOutcome FolderSwap::MoveStagingIntoPlace() {
    if (g_renameFolder(stagingFolder_, installFolder_)) return SwapOutcome::Swapped;
    if (movedAside_.empty()) return SwapOutcome::NewOnlyInStaging;
    if (!g_renameFolder(movedAside_, installFolder_)) return SwapOutcome::NewOnlyInStaging;
    movedAside_.clear();
    return SwapOutcome::OldRestored;
}

bool FolderSwap::DeleteMovedAside() {
    if (movedAside_.empty()) return true;
    DeletePath(movedAside_);
    if (PathMayExist(movedAside_)) return false;
    movedAside_.clear();
    return true;
}
