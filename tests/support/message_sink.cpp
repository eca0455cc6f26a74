/*
 * Creates a hidden message-only window, parented to HWND_MESSAGE, and publishes it as
 * g_hDialogWnd. Messages posted to the dialog then wait in this thread's queue. Take drains them,
 * and TakeProgress filters them down to progress values.
 */
#include "tests/support/message_sink.h"

#include "app/install_messages.h"

MessageSink::MessageSink()
    : window_(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr)) {
    g_hDialogWnd = window_;
}

MessageSink::~MessageSink() {
    // The global is cleared before the window goes, so no later post targets a destroyed handle.
    g_hDialogWnd = nullptr;
    DestroyWindow(window_);
}

std::vector<std::pair<UINT, LPARAM>> MessageSink::Take() {
    std::vector<std::pair<UINT, LPARAM>> messages;
    MSG message;
    while (PeekMessageW(&message, window_, 0, 0, PM_REMOVE)) messages.emplace_back(message.message, message.lParam);
    return messages;
}

std::vector<int> MessageSink::TakeProgress() {
    std::vector<int> values;
    for (const auto& [message, lParam] : Take())
        if (message == WM_INSTALL_PROGRESS) values.push_back(static_cast<int>(lParam));
    return values;
}
