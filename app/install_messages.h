// Window messages the install pipeline posts to the dialog, and the step codes they carry.
// Everything is posted to g_hDialogWnd with wParam 0.
#pragma once

#include <windows.h>

// Set by the dialog when its window exists, before anything is posted.
extern HWND g_hDialogWnd;

enum : UINT {
    WM_INSTALL_PROGRESS = 1131,  // lParam: overall percentage
    WM_INSTALL_DONE = 1132,      // lParam: 0
    WM_INSTALL_FAILED = 1135,    // lParam: step code of the failed step
    WM_INSTALL_STEP = 1138,      // lParam: step code of the step that begins
};

// Index into the dialog's step-text tables.
enum InstallStep : int {
    STEP_DOWNLOAD_SUMMARY = 0,
    STEP_DOWNLOAD_DEPEND = 1,
    STEP_DOWNLOAD_BASE = 2,
    STEP_DOWNLOAD_CONFIG = 3,
    STEP_DOWNLOAD_RUNTIME = 4,
    STEP_DOWNLOAD_QUANT = 5,
    STEP_INSTALL_DEPEND = 6,
    STEP_INSTALL_BASE = 7,
    STEP_INSTALL_CONFIG = 8,
    STEP_INSTALL_RUNTIME = 9,
    STEP_INSTALL_QUANT = 10,
    STEP_CLEAN_DOWNLOADS = 11,
    STEP_SAVE_VERSION = 12,
    STEP_DELETE_OLD = 13,
    STEP_COUNT = 14,
};
