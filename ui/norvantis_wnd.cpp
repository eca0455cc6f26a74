/*
 * Draws the installer window and moves it through its idle, installing, failed and done looks as
 * clicks arrive and the install pipeline posts its WM_INSTALL_* messages. OnCreate builds the
 * progress child control, sets the icons and calls SetUpClient last. WndProc only records state,
 * progress and status text, then invalidates. OnPaint renders everything off screen through
 * Render, which draws the shared frame and picture and hands the state-specific text and button to
 * DrawContent. A button press starts the run through the derived dialog's PrepareRun and
 * StartWorker in idle, and opens the terminal in done.
 */
#include "ui/norvantis_wnd.h"

#include <cwchar>

#include "app/code_page.h"
#include "app/install_messages.h"
#include "app/installer_settings.h"
#include "app/ui_resources.h"
#include "install/install_log.h"
#include "ui/dialog_texts.h"
#include "ui/display_span.h"

namespace {

// Bitmap and icon resource ids; idle and done share the first picture, while installing and failed
// share the second.
constexpr int kIdlePicture = 101;
constexpr int kInstallingPicture = 104;
constexpr int kIcon = 102;
constexpr int kCaptionStripHeight = 30;
// How long Close sleeps before the window is destroyed.
constexpr DWORD kClosePauseMs = 500;
// The company code is drawn only when its widened form has fewer code units than this; a code of
// 1024 or more units leaves the line blank.
constexpr size_t kMaxCodeUnits = 1024;

const COLORREF kLight = RGB(231, 231, 231);
const COLORREF kCrossHover = RGB(150, 150, 150);
const COLORREF kButtonOutline = RGB(217, 64, 65);
const COLORREF kButtonFill = RGB(165, 21, 16);
const COLORREF kButtonHoverFill = RGB(125, 13, 7);
const COLORREF kProgressFill = RGB(252, 115, 115);

bool ShowsIdlePicture(int state) { return state == STATE_IDLE || state == STATE_DONE; }

// Each call creates its own brush and deletes it again, so no GDI object outlives the draw.
void FillWith(HDC dc, const RECT& r, COLORREF colour) {
    const HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void FrameWith(HDC dc, const RECT& r, COLORREF colour) {
    const HBRUSH brush = CreateSolidBrush(colour);
    FrameRect(dc, &r, brush);
    DeleteObject(brush);
}

// The bitmap is loaded on every paint and copied at the client origin, sized to the client. The
// old object is selected back before the DC and bitmap are deleted, because a bitmap still
// selected into a DC cannot be deleted.
void DrawPicture(HDC dc, int id, const RECT& client) {
    const HBITMAP picture = LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id));
    if (!picture) return;
    const HDC pictureDC = CreateCompatibleDC(dc);
    const HGDIOBJ old = SelectObject(pictureDC, picture);
    BitBlt(dc, 0, 0, client.right - client.left, client.bottom - client.top, pictureDC, 0, 0, SRCCOPY);
    SelectObject(pictureDC, old);
    DeleteDC(pictureDC);
    DeleteObject(picture);
}

// A length of -1 makes DrawTextW measure the null-terminated text itself; the rectangle is taken
// by value, so the caller's rectangle stays as it was.
void DrawLine(HDC dc, const wchar_t* text, RECT r, UINT format) { DrawTextW(dc, text, -1, &r, format); }

}  // namespace

// The progress bar's pen and brush were created in OnCreate and belong to this window, so they are
// deleted before the control goes.
TNorvantisWnd::~TNorvantisWnd() {
    if (progress) {
        DeleteObject(progress->pen);
        DeleteObject(progress->brush);
        progress.reset();
    }
    CloseInstallLog();
}

// The folders are derived and g_hDialogWnd is set before SetUpClient, which runs last.
void TNorvantisWnd::OnCreate() {
    SetWindowTextW(hwnd, L"凌川");
    progress = std::make_unique<TProcess>();
    progress->brush = CreateSolidBrush(kProgressFill);
    progress->pen = CreatePen(PS_SOLID, 1, kProgressFill);
    progress->Create(L"TProcess", hwnd, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0);
    g_hDialogWnd = hwnd;
    InstallerSettings::Instance().DeriveFolders();
    const HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIcon));
    SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    SetUpClient();
}

// For a cursor display starting at 1920 and 1920 wide, x = 1920 + (1920 - 500) / 2 = 2630. On a
// primary screen 1080 high, y = (1080 - 310) / 2 = 385.
void TNorvantisWnd::PlaceWindow() {
    POINT cursor{};
    GetCursorPos(&cursor);
    const HorizontalSpan span = CursorDisplaySpan(cursor, CurrentDisplayAreas());
    MoveWindow(hwnd, span.left + (span.width - kWidth) / 2, (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2, kWidth,
               kHeight, TRUE);
}

// running is cleared before the window goes, so StartInstall can see a close made from inside a
// message box of PrepareRun.
void TNorvantisWnd::Close() {
    Sleep(kClosePauseMs);
    running = false;
    DestroyWindow(hwnd);
}

// Offsets are fixed, mostly from the bottom edge. For a 500 by 310 client, buttonRect is {200,
// 202, 300, 238}, codeRect sits 60 higher at {200, 142, 300, 178}, and statusRect is {32, 234,
// 466, 254}.
void TNorvantisWnd::Layout() {
    RECT client{};
    GetClientRect(hwnd, &client);
    const int w = client.right, h = client.bottom;
    captionRect = {0, 0, w, kCaptionStripHeight};
    buttonRect = {200, h - 108, 300, h - 72};
    codeRect = buttonRect;
    OffsetRect(&codeRect, 0, -60);
    statusRect = {w - 468, h - 76, w - 34, h - 56};
    waitRect = {181, 96, 461, 123};
}

LRESULT TNorvantisWnd::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        Layout();
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    // Both hover flags are recomputed on each move, and TrackLeave is asked again so that
    // WM_MOUSELEAVE arrives.
    case WM_MOUSEMOVE: {
        buttonHover = false;
        TrackLeave();
        const POINT cursor = CursorInClient();
        buttonHover = PtInRect(&buttonRect, cursor);
        closeHover = PtInRect(&closeRect, cursor);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    // The button acts on press; any other press hands its parameters to BeginDrag.
    case WM_LBUTTONDOWN:
        if (PtInRect(&buttonRect, CursorInClient())) {
            OnButtonPress();
        } else {
            BeginDrag(wParam, lParam);
        }
        return 0;
    case WM_LBUTTONUP:
        // The cross acts on release, and not while installing: it is not drawn then, and closeRect
        // keeps its last place.
        if (PtInRect(&closeRect, CursorInClient()) && state != STATE_INSTALLING) Close();
        return 0;
    case WM_MOUSEACTIVATE:
        // A click never raises the always-on-top window over a message box of the installer (a
        // folder that cannot be made, a file in use): the box would hide behind it, unanswerable.
        return MA_NOACTIVATE;
    case WM_MOUSELEAVE:
        // The cross keeps its look until the pointer moves over the window again.
        buttonHover = false;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    // Every progress report also forces the installing look, whatever state came before.
    case WM_INSTALL_PROGRESS:
        if (progress) {
            progress->value = static_cast<int>(lParam);
            InvalidateRect(progress->hwnd, nullptr, FALSE);
        }
        state = STATE_INSTALLING;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_INSTALL_DONE:
        state = STATE_DONE;
        if (progress) ShowWindow(progress->hwnd, SW_HIDE);
        InvalidateRect(hwnd, nullptr, FALSE);
        // Paints at once instead of waiting for the next WM_PAINT.
        UpdateWindow(hwnd);
        return 0;
    case WM_INSTALL_FAILED:
        // The worker's last write to the log came before this message.
        CloseInstallLog();
        state = STATE_FAILED;
        // The status becomes the failed step's text followed by the failure text.
        statusText = StepText(static_cast<int>(lParam));
        statusText += UiText(UI_TEXT_FAIL);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_INSTALL_STEP:
        statusText = StepText(static_cast<int>(lParam));
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    default:
        return TModalWnd::WndProc(message, wParam, lParam);
    }
}

// Presses in the installing or failed state do nothing.
void TNorvantisWnd::OnButtonPress() {
    if (state == STATE_IDLE) {
        StartInstall();
    } else if (state == STATE_DONE) {
        // The window is hidden before the terminal starts, so Close's half-second pause passes
        // with nothing on screen.
        ShowWindow(hwnd, SW_HIDE);
        OpenTerminal();
        Close();
    }
}

void TNorvantisWnd::StartInstall() {
    // Preparing can show a message box whose loop lets another press through: the run counts as
    // started before anything can block.
    if (runStarted_ || state != STATE_IDLE) return;
    runStarted_ = true;
    // Pending paints are flushed before PrepareRun, which may block in a message box.
    UpdateWindow(hwnd);
    PrepareRun();
    // Closed from within a message box of the preparation: no run without a window.
    if (!running || !IsWindow(hwnd)) return;
    // From here on RunInProgress is true and the cross no longer closes the window.
    state = STATE_INSTALLING;
    if (!StartWorker()) {
        // Without a worker nothing would ever end the installing look: show the first step failed.
        PostMessageW(hwnd, WM_INSTALL_FAILED, 0, STEP_DOWNLOAD_BASE);
    }
    // The bar is given its fixed place only when a run starts.
    if (progress && IsWindow(progress->hwnd)) MoveWindow(progress->hwnd, 34, 260, 434, 15, FALSE);
}

void TNorvantisWnd::OnPaint() {
    TMemDC paint(hwnd);
    RECT client{};
    GetClientRect(hwnd, &client);
    Render(paint.memDC, client);
}

// The picture is blitted over the whole client after the fills, so the white fill, frame and
// caption strip show only where no bitmap loads.
void TNorvantisWnd::Render(HDC dc, const RECT& client) {
    SetBkMode(dc, TRANSPARENT);
    FillWith(dc, client, RGB(255, 255, 255));
    FrameWith(dc, client, RGB(70, 70, 70));
    FillWith(dc, captionRect, RGB(218, 66, 45));
    DrawPicture(dc, ShowsIdlePicture(state) ? kIdlePicture : kInstallingPicture, client);

    if (state != STATE_INSTALLING) {
        // With captionHeight 30 the cross box is top 10, bottom 20, left client.right - 20, right
        // client.right - 10.
        const int c = captionHeight;
        closeRect.top = c / 3;
        closeRect.bottom = 2 * (c / 3);
        closeRect.left = client.right - (2 * c) / 3;
        closeRect.right = closeRect.left + c / 3;
        DrawCloseCross(dc, kLight, kCrossHover);
    }

    // DrawContent may select other fonts; the font that was selected before is put back after it
    // returns.
    const HGDIOBJ oldFont = SelectObject(dc, g_hFontLarge);
    if (ShowsIdlePicture(state)) {
        SetTextColor(dc, kLight);
        const std::wstring code = WidenGbk(InstallerSettings::Instance().companyCode);
        if (code.size() < kMaxCodeUnits) {
            DrawLine(dc, code.c_str(), codeRect, DT_CENTER | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX);
        }
    }
    DrawContent(dc);
    SelectObject(dc, oldFont);
}

void TNorvantisWnd::DrawContent(HDC dc) {
    if (state == STATE_INSTALLING) {
        SetTextColor(dc, RGB(0, 0, 0));
        SelectObject(dc, g_hFontSmall);
        wchar_t percent[260] = {};
        // A value of 42 gives "42%". It is right-aligned in statusRect while the step text is
        // left-aligned in the same rectangle.
        swprintf(percent, 260, L"%d%%", progress ? progress->value : 0);
        DrawLine(dc, percent, statusRect, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
        DrawLine(dc, statusText.c_str(), statusRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        SetTextColor(dc, RGB(255, 255, 255));
        SelectObject(dc, g_hFontLarge);
        DrawLine(dc, UiText(UI_TEXT_INSTALLING), waitRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        return;
    }
    if (state == STATE_FAILED) {
        SetTextColor(dc, RGB(0, 0, 0));
        SelectObject(dc, g_hFontSmall);
        // Without DT_SINGLELINE the bottom flag has no effect: the text sits on the first line.
        DrawLine(dc, statusText.c_str(), statusRect, DT_RIGHT | DT_BOTTOM);
        return;
    }
    // Only idle and done reach this point, and both draw the button.
    const HPEN pen = CreatePen(PS_SOLID, 1, kButtonOutline);
    const HBRUSH brush = CreateSolidBrush(buttonHover ? kButtonHoverFill : kButtonFill);
    const HGDIOBJ oldPen = SelectObject(dc, pen);
    const HGDIOBJ oldBrush = SelectObject(dc, brush);
    RoundRect(dc, buttonRect.left, buttonRect.top, buttonRect.right, buttonRect.bottom, 5, 5);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);

    // The label drops by one pixel under the pointer.
    RECT label = buttonRect;
    if (!buttonHover) OffsetRect(&label, 0, -1);
    SelectObject(dc, g_hFontButton);
    // Done shows the open label; idle shows the install label.
    DrawLine(dc, UiText(state == STATE_DONE ? UI_TEXT_OPEN : UI_TEXT_INSTALL), label,
             DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The pen and brush were selected out above, so they can be deleted now.
    DeleteObject(pen);
    DeleteObject(brush);
}

void RunUntilClosed(TNorvantisWnd& dialog) {
    dialog.RunModal();
    if (dialog.RunInProgress()) ExitProcess(0);
    // Reached only when no run is in progress.
    ReleaseUiResources();
}
