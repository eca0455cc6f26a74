/*
 * Paints the progress bar control: it answers only WM_PAINT, drawing through an off-screen buffer.
 * Paint draws a rounded grey track, then a fill proportional to value with the pen and brush its
 * owner window created.
 */
#include "ui/frame.h"

#include "app/ui_resources.h"

LRESULT TProcess::WndProc(UINT message, WPARAM, LPARAM) {
    if (message != WM_PAINT) return kDefault;
    TMemDC paint(hwnd);
    RECT client{};
    GetClientRect(hwnd, &client);
    Paint(paint.memDC, client);
    return 0;
}

void TProcess::Paint(HDC dc, const RECT& r) const {
    FillRect(dc, &r, g_hWhiteBrush);
    const HGDIOBJ oldBrush = SelectObject(dc, g_hWhiteBrush);
    const HPEN trackPen = CreatePen(PS_SOLID, 1, RGB(226, 226, 226));
    const HGDIOBJ oldPen = SelectObject(dc, trackPen);
    RoundRect(dc, r.left, r.top, r.right, r.bottom, 12, 12);

    // Values outside 1 to 100 leave the track empty. A 434-pixel track is inset to 428 pixels, so
    // a value of 50 ends the fill at fill.left + 214.
    if (value >= 1 && value <= 100) {
        RECT fill = r;
        InflateRect(&fill, -3, -3);
        const int fillRight = fill.left + static_cast<int>(static_cast<double>(fill.right - fill.left) * value / 100);
        SelectObject(dc, pen);
        SelectObject(dc, brush);
        RoundRect(dc, fill.left, fill.top, fillRight, fill.bottom, 5, 5);
        if (fillRight < fill.right) {
            // Square off the growing end; only a full bar is rounded at both ends.
            const RECT end{fillRight - 4, fill.top, fillRight, fill.bottom};
            FillRect(dc, &end, brush);
        }
    }
    // Restores the DC's pen and brush before the track pen is deleted.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(trackPen);
}
