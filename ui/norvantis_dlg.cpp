#include "ui/norvantis_dlg.h"

#include "app/installer_settings.h"
#include "install/install_log.h"
#include "install/install_worker.h"
#include "system/delete_path.h"
#include "system/launch_terminal.h"

TNorvantisDlg::~TNorvantisDlg() {
    // The log lies in the staging folder: closed first, or the folder could not be removed.
    CloseInstallLog();
    if (state == STATE_FAILED && !g_stagingHoldsOnlyCopy) DeletePath(InstallerSettings::Instance().stagingFolder);
}

void TNorvantisDlg::SetUpClient() { CreateStorageClient(); }

void TNorvantisDlg::PrepareRun() { PrepareInstallRun(*this); }

bool TNorvantisDlg::StartWorker() { return StartInstallWorker(*this); }

void TNorvantisDlg::OpenTerminal() { LaunchTerminal(); }
