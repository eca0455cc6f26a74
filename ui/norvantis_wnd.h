// The installer's window: its pictures, texts, button and progress bar, its four states driven by
// the install pipeline's posted messages, and where it is placed. What a run does is left to the
// derived dialog, which owns the download client and the worker.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "ui/frame.h"

enum DialogState : int {
    STATE_IDLE = 0,
    STATE_INSTALLING = 1,
    STATE_FAILED = 2,
    STATE_DONE = 3,
};

class TNorvantisWnd : public TModalWnd {
public:
    static constexpr int kWidth = 500;
    static constexpr int kHeight = 310;

    std::unique_ptr<TProcess> progress;
    std::wstring statusText;
    RECT statusRect{};
    RECT buttonRect{};
    RECT codeRect{};
    RECT waitRect{};
    int state = STATE_IDLE;
    bool buttonHover = false;

    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnCreate() override;
    // 500 by 310, centred horizontally on the cursor's display and vertically on the primary one.
    void PlaceWindow() override;
    void DrawContent(HDC dc) override;
    // Every close waits half a second first.
    void Close() override;

    // The button pressed in STATE_IDLE: prepares the run and starts the worker, once per process.
    void StartInstall();
    // A run was started and has not ended: the worker may still be working.
    bool RunInProgress() const { return runStarted_ && state == STATE_INSTALLING; }

protected:
    TNorvantisWnd() = default;
    ~TNorvantisWnd();

    // The whole window on any device context; OnPaint hands it the off-screen buffer.
    void Render(HDC dc, const RECT& client);

    // Creates the download client; the last step of OnCreate.
    virtual void SetUpClient() = 0;
    // Stops the terminal, clears the staging folder, opens the log and reads the release summary.
    // May show message boxes, whose loops dispatch this window's messages.
    virtual void PrepareRun() = 0;
    // Starts the worker thread; false when it could not be started.
    virtual bool StartWorker() = 0;
    // Starts the installed terminal (the open button).
    virtual void OpenTerminal() = 0;

private:
    void OnPaint();
    void Layout();
    void OnButtonPress();

    bool runStarted_ = false;
};

// Runs the dialog until it closes, then releases the shared drawing objects. When the window was
// closed while a run is still in progress, the process ends here at once: the worker still uses the
// log, the download client and the settings that the teardown would release, and ending the
// process stops it before any of them is freed.
void RunUntilClosed(TNorvantisWnd& dialog);
