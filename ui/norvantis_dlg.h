// The installer dialog: the installer's window joined to the download client, whose run it starts
// and whose installed terminal it opens.
#pragma once

#include "oss/iclient.h"
#include "ui/norvantis_wnd.h"

class TNorvantisDlg : public TNorvantisWnd, public IClient {
public:
    TNorvantisDlg() = default;
    // Closes the log, and after a failed run removes the staging folder unless it holds the only
    // complete installation.
    ~TNorvantisDlg();

private:
    void SetUpClient() override;
    void PrepareRun() override;
    bool StartWorker() override;
    void OpenTerminal() override;
};
