// A stand-in for the dialog's window, for tests of code that posts to g_hDialogWnd.
#pragma once

#include <windows.h>

#include <utility>
#include <vector>

// A message-only window published as g_hDialogWnd for the life of the object. What is posted to it
// stays in the thread's queue until taken.
class MessageSink {
public:
    MessageSink();
    ~MessageSink();
    MessageSink(const MessageSink&) = delete;
    MessageSink& operator=(const MessageSink&) = delete;

    // The messages posted since the last call, oldest first: (message, lParam).
    std::vector<std::pair<UINT, LPARAM>> Take();
    // The lParam values of the WM_INSTALL_PROGRESS messages posted since the last call; the other
    // messages are taken too.
    std::vector<int> TakeProgress();

private:
    HWND window_;
};
