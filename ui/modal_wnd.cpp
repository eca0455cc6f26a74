/*
 * Runs a borderless modal window on the calling thread. RunModal creates the window and calls
 * OnCreate and PlaceWindow around showing it. It then loops over messages until Close or
 * WM_DESTROY clears running, and Dispatches drops input aimed at windows outside this one. Each
 * paint renders into a TMemDC buffer and sets closeRect afresh, and mouse messages test that
 * rectangle against the live cursor.
 */
#include "ui/frame.h"

#include "app/ui_resources.h"

namespace {

constexpr int kCaptionStripHeight = 30;
// Dispatches climbs from the message's window through at most three parents. For a button in a
// panel in this window, it checks the button, then the panel, then this window.
constexpr int kMaxAncestorGenerations = 3;

}  // namespace

TModalWnd::~TModalWnd() {
    // The object owns background, so the bitmap is deleted with the object.
    if (background) DeleteObject(background);
}

void TModalWnd::RunModal() {
    Create(L"TModalWnd", parent, WS_POPUP | WS_CLIPCHILDREN, WS_EX_TOPMOST);
    // Without an owner there is no brush to inherit, so nothing erases what the object paints.
    SetClassLongPtrW(hwnd, GCLP_HBRBACKGROUND, parent ? GetClassLongPtrW(parent, GCLP_HBRBACKGROUND) : 0);
    // OnCreate runs while the window is created but hidden and before running is set; PlaceWindow
    // runs after the window is shown.
    OnCreate();
    running = true;
    ShowWindow(hwnd, SW_SHOWNA);
    PlaceWindow();

    MSG message{};
    while (running) {
        // 0 is WM_QUIT; -1 (an invalid call) would otherwise spin.
        if (GetMessageW(&message, nullptr, 0, 0) <= 0) break;
        // A close command posted with lParam 0 goes to Close instead of the default handling.
        if (message.message == WM_SYSCOMMAND && message.wParam == SC_CLOSE && message.lParam == 0) {
            Close();
            continue;
        }
        if (Dispatches(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

bool TModalWnd::Dispatches(const MSG& message) const {
    // Paints go to every window, so the thread's other windows still repaint. A thread message
    // below WM_USER has no window, fails the climb below and is dropped.
    if (message.message >= WM_USER || message.message == WM_PAINT) return true;
    HWND window = message.hwnd;
    for (int generation = 0; window && generation <= kMaxAncestorGenerations; ++generation) {
        if (window == hwnd) return true;
        window = GetParent(window);
    }
    return false;
}

LRESULT TModalWnd::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        GetClientRect(hwnd, &captionRect);
        captionRect.bottom = kCaptionStripHeight;
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_MOUSEMOVE: {
        TrackLeave();
        const POINT cursor = CursorInClient();
        closeHover = PtInRect(&closeRect, cursor);
        // The whole window is invalidated without erasing, since each paint redraws every pixel.
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    case WM_LBUTTONDOWN:
        BeginDrag(wParam, lParam);
        return 0;
    case WM_LBUTTONUP:
        if (PtInRect(&closeRect, CursorInClient())) Close();
        return 0;
    case WM_MOUSELEAVE:
        closeHover = false;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_DESTROY:
        // Destroyed by a path other than Close (the default handling of a close request, say): end
        // the loop too, and wake it in case it is already waiting.
        if (running) {
            running = false;
            PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
        }
        return kDefault;
    default:
        return kDefault;
    }
}

void TModalWnd::DrawContent(HDC) {}

void TModalWnd::Close() {
    // running is cleared before DestroyWindow, so the WM_DESTROY handler posts no second wake-up.
    running = false;
    DestroyWindow(hwnd);
}

void TModalWnd::BeginDrag(WPARAM wParam, LPARAM lParam) {
    // Only a left press with no key or other button held starts a drag, since wParam must equal
    // MK_LBUTTON exactly.
    if (wParam != MK_LBUTTON) return;
    if (PtInRect(&closeRect, CursorInClient())) return;
    // Posting a caption press makes the default processing run the move loop as if the caption had
    // been grabbed.
    PostMessageW(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, lParam);
}

void TModalWnd::TrackLeave() {
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof track;
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = hwnd;
    TrackMouseEvent(&track);
}

POINT TModalWnd::CursorInClient() const {
    POINT cursor{};
    GetCursorPos(&cursor);
    ScreenToClient(hwnd, &cursor);
    return cursor;
}

void TModalWnd::OnPaint() {
    // The buffer reaches the window when paint goes out of scope at the end of this function.
    TMemDC paint(hwnd);
    RECT client{};
    GetClientRect(hwnd, &client);
    Render(paint.memDC, client);
}

void TModalWnd::Render(HDC dc, const RECT& client) {
    const HGDIOBJ oldFont = SelectObject(dc, g_hFontSmall);
    SetBkMode(dc, TRANSPARENT);

    const HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    const HBRUSH frame = CreateSolidBrush(RGB(70, 70, 70));
    const HBRUSH caption = CreateSolidBrush(RGB(218, 66, 45));
    FillRect(dc, &client, white);
    FrameRect(dc, &client, frame);
    FillRect(dc, &captionRect, caption);
    DeleteObject(white);
    DeleteObject(frame);
    DeleteObject(caption);

    // The background is copied from 0,0 over the fill, frame and caption just drawn. The cross,
    // title and content then go on top of it.
    if (background) {
        const HDC pictureDC = CreateCompatibleDC(dc);
        const HGDIOBJ oldBitmap = SelectObject(pictureDC, background);
        BitBlt(dc, 0, 0, client.right - client.left, client.bottom - client.top, pictureDC, 0, 0, SRCCOPY);
        SelectObject(pictureDC, oldBitmap);
        DeleteDC(pictureDC);
    }

    // closeRect is set afresh on every paint because DrawCloseCross grows it. With a client right
    // edge of 400 it is 380,10 to 390,20, then 379,9 to 391,21 as the hit area.
    closeRect = RECT{client.right - 20, 10, client.right - 10, 20};
    DrawCloseCross(dc, RGB(150, 150, 150), RGB(231, 231, 231));

    SetTextColor(dc, RGB(231, 231, 231));
    RECT titleRect = captionRect;
    DrawTextW(dc, title.c_str(), -1, &titleRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);

    DrawContent(dc);
    SelectObject(dc, oldFont);
}

void TModalWnd::DrawCloseCross(HDC dc, COLORREF colour, COLORREF hoverColour) {
    const HPEN pen = CreatePen(PS_SOLID, 1, closeHover ? hoverColour : colour);
    const HGDIOBJ oldPen = SelectObject(dc, pen);
    const RECT& r = closeRect;
    // LineTo leaves out its end point, so each diagonal ends one pixel further out.
    MoveToEx(dc, r.left, r.top, nullptr);
    LineTo(dc, r.right + 1, r.bottom + 1);
    MoveToEx(dc, r.left, r.bottom, nullptr);
    LineTo(dc, r.right + 1, r.top - 1);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    InflateRect(&closeRect, 1, 1);
}
