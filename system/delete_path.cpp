#include "system/delete_path.h"

#include <windows.h>
#include <shellapi.h>

#include <vector>

bool DeletePath(const std::string& path) {
    if (path.empty() || path.find_first_of("*?") != std::string::npos) return false;

    // The shell takes a list of paths, each zero-terminated, ended by one more zero.
    std::vector<char> from(path.size() + 2, '\0');
    for (size_t i = 0; i < path.size(); ++i) {
        // Callers join package names that start with "/"; the shell's delete on Windows wants "\".
        from[i] = path[i] == '/' ? '\\' : path[i];
    }

    SHFILEOPSTRUCTA operation = {};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.data();
    // No undo flag: the items are removed, not moved to the Recycle Bin. No error dialog either: it
    // would have no owner and hide under the installer's topmost window while nobody reads it.
    operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
    return SHFileOperationA(&operation) == 0;
}
