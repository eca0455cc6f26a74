// A top-down 32-bit bitmap selected into a memory context, for drawing and reading pixels in tests.
#pragma once

#include <windows.h>

class MemoryCanvas {
public:
    MemoryCanvas(int width, int height) : dc(CreateCompatibleDC(nullptr)) {
        BITMAPINFO info{};
        // A negative height makes the rows run top-down, so y = 0 is the top row; 32 bits per
        // pixel with BI_RGB means no palette.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        // The previous bitmap is kept so the destructor can select it back first, since a bitmap
        // still selected into a context cannot be deleted.
        old_ = SelectObject(dc, bitmap_);
    }
    ~MemoryCanvas() {
        SelectObject(dc, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc);
    }
    MemoryCanvas(const MemoryCanvas&) = delete;
    MemoryCanvas& operator=(const MemoryCanvas&) = delete;

    COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
    // Counts the pixels inside r for which match returns true, with the right and bottom edges
    // excluded; an empty or inverted rectangle gives 0.
    int Count(const RECT& r, bool (*match)(COLORREF)) const {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += match(At(x, y));
        return n;
    }

    const HDC dc;

private:
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
};
