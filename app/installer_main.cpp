// The installer process: PATH repair, settings and shared drawing objects, the dialog run modally,
// then the teardown. The command line is not read; the exit code is always 0.
#include <windows.h>

#include "app/path_repair.h"
#include "app/ui_resources.h"
#include "ui/norvantis_dlg.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    RepairPath();
    InitUiResources();
    TNorvantisDlg dialog;
    RunUntilClosed(dialog);
    return 0;
}
