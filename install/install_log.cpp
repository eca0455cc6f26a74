#include "install/install_log.h"

#include <direct.h>
#include <io.h>

#include <cstring>

FILE* InstallLogFile = nullptr;
FolderErrorBox g_showFolderError = ShowFolderErrorBox;

namespace {
constexpr size_t kPathBuffer = 260;
}

std::string FormatInstallLogLine(const SYSTEMTIME& time, const char* text) {
    char prefix[kPathBuffer] = {};
    snprintf(prefix, sizeof prefix, "[%02d:%02d:%02d %03d]\t\t", time.wHour, time.wMinute, time.wSecond,
             time.wMilliseconds);
    return std::string(prefix) + text + "\r\n";
}

void WriteInstallLog(const char* text) {
    if (!InstallLogFile || !text) return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    const std::string line = FormatInstallLogLine(now, text);
    // One write per line, flushed at once, so a line is on disk when the call returns.
    fwrite(line.data(), line.size(), 1, InstallLogFile);
    fflush(InstallLogFile);
}

void CloseInstallLog() {
    if (!InstallLogFile) return;
    fclose(InstallLogFile);
    InstallLogFile = nullptr;
}

void ShowFolderErrorBox(const char* path) {
    // No owner window exists for this box while the installer's own window stays on top: keep the
    // box above it so the user can see and answer it.
    MessageBoxA(nullptr, path, "提示", MB_OK | MB_TOPMOST | MB_SETFOREGROUND);
}

bool MakeParentFolders(const char* path) {
    const size_t length = std::strlen(path);
    if (length >= kPathBuffer) {
        g_showFolderError(path);
        return false;
    }
    for (size_t i = 0; i < length; ++i) {
        // The trail byte of a GBK character may be 0x5C: a backslash only where a character starts.
        if (IsDBCSLeadByte(static_cast<BYTE>(path[i])) && i + 1 < length) {
            ++i;
            continue;
        }
        if (path[i] != '\\') continue;
        char prefix[kPathBuffer] = {};
        std::memcpy(prefix, path, i + 1);
        if (_access(prefix, 0) == 0) continue;
        if (_mkdir(prefix) != 0) {
            g_showFolderError(prefix);
            return false;
        }
    }
    return true;
}
