/*
 * Double buffering for one paint. The constructor begins the paint and selects a bitmap the size
 * of the client area. The destructor copies that bitmap to the window and releases everything.
 */
#include "ui/frame.h"

TMemDC::TMemDC(HWND window) : hwnd(window) {
    paintDC = BeginPaint(hwnd, &paintStruct);
    SetBkMode(paintDC, TRANSPARENT);
    RECT client{};
    GetClientRect(hwnd, &client);
    memDC = CreateCompatibleDC(paintDC);
    bitmap = CreateCompatibleBitmap(paintDC, client.right - client.left, client.bottom - client.top);
    previousBitmap_ = SelectObject(memDC, bitmap);
}

TMemDC::~TMemDC() {
    if (blitOnDestroy) {
        RECT client{};
        GetClientRect(hwnd, &client);
        BitBlt(paintDC, 0, 0, client.right - client.left, client.bottom - client.top, memDC, 0, 0, SRCCOPY);
    }
    // The old bitmap goes back into memDC before the DC and the bitmap are deleted.
    SelectObject(memDC, previousBitmap_);
    DeleteDC(memDC);
    DeleteObject(bitmap);
    EndPaint(hwnd, &paintStruct);
}
