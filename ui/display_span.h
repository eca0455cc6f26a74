// Which monitor the installer's window is centred on: the one that holds the cursor.
#pragma once

#include <windows.h>

#include <vector>

// One display's current settings: position, size and logical pixels per inch (0 when unknown).
struct DisplayArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int logPixels = 0;
};

struct HorizontalSpan {
    int left = 0;
    int width = 0;
};

// The horizontal span of the display that holds `cursor`, with displays above 96 pixels per inch
// scaled to 96; else the span of the display at 0,0; else an empty span at the cursor.
HorizontalSpan CursorDisplaySpan(POINT cursor, const std::vector<DisplayArea>& displays);

// The displays whose current settings can be read, in the platform's order.
std::vector<DisplayArea> CurrentDisplayAreas();
