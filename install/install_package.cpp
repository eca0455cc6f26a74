#include <windows.h>

#include <cerrno>
#include <cstdio>

#include "app/install_messages.h"
#include "oss/iclient.h"
#include "unzip/extract_archive.h"

bool IClient::InstallPackage(const char* zipPath, const char* folder) {
    FILE* probe = nullptr;
    const errno_t opened = fopen_s(&probe, zipPath, "r");
    if (opened == 0) {
        fclose(probe);
    } else if (opened == ENOENT) {
        // A package that was never downloaded (depend.zip always) counts as installed.
        return true;
    }
    // Any other reason it cannot be opened (held by another program, access refused) is left to the
    // extraction to report: skipping the package would announce a broken installation as finished.
    const bool ok = ExtractArchive(zipPath, folder);
    percent = static_cast<int>(10.0 / stepCount + percent);
    if (ok) PostMessageW(g_hDialogWnd, WM_INSTALL_PROGRESS, 0, static_cast<LPARAM>(percent));
    return ok;
}
