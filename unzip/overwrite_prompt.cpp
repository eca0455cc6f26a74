#include "unzip/overwrite_prompt.h"

#include <windows.h>

OverwritePrompt g_askOverwrite = ShowOverwriteBox;

std::string FormatOverwritePrompt(const char* itemName) {
    // Sized to the whole name: the user must see which file is in the way.
    return std::string("无法覆盖文件\"") + itemName + "\",该文件可能正被使用!\n是否终止升级?";
}

int ShowOverwriteBox(const char* text) {
    // No owner window exists for this box while the installer's own window stays on top: keep the
    // box above it so the user can see and answer it.
    return MessageBoxA(nullptr, text, "警告", MB_ABORTRETRYIGNORE | MB_TOPMOST | MB_SETFOREGROUND);
}
