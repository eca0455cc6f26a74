// One installation run: the preparation on the window's thread, then the worker thread that
// downloads, unpacks into the staging folder, swaps it into place and registers the terminal,
// reporting every step to g_hDialogWnd.
#pragma once

#include <atomic>

class IClient;

// Stops the running terminal, deletes the staging folder, opens a fresh install log in it and reads
// the release summary (whose result the run does not depend on). Runs on the window's thread.
void PrepareInstallRun(IClient& client);

// Starts InstallWorker on a thread of its own with `client` as its argument. False when no thread
// could be started.
bool StartInstallWorker(IClient& client);

// The worker thread: the whole run after PrepareInstallRun. `client` is the dialog's IClient.
// Returns 1 after a finished run, 0 after a failure; the last message it posts is WM_INSTALL_DONE or
// WM_INSTALL_FAILED.
unsigned __stdcall InstallWorker(void* client);

// Set when the swap failed in a way that leaves no installation in place and the staging folder
// holding the new one: the process end must then keep the staging folder even after a failed run.
extern std::atomic<bool> g_stagingHoldsOnlyCopy;
