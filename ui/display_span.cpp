/*
 * Finds the horizontal extent of the monitor under the cursor. CurrentDisplayAreas reads each
 * display's position, size and pixels per inch. CursorDisplaySpan scales those to 96 and tests the
 * cursor against them in turn.
 */
#include "ui/display_span.h"

namespace {
constexpr int kBaseDpi = 96;
}

HorizontalSpan CursorDisplaySpan(POINT cursor, const std::vector<DisplayArea>& displays) {
    HorizontalSpan fallback{cursor.x, 0};
    for (DisplayArea area : displays) {
        if (area.logPixels > kBaseDpi) {
            // Integer division scales each value. At 144, a display at x 1920 that is 2560 wide
            // becomes x 1280, 1706 wide. The loop works on a copy, so the caller's vector is
            // unchanged.
            area.x = area.x * kBaseDpi / area.logPixels;
            area.y = area.y * kBaseDpi / area.logPixels;
            area.width = area.width * kBaseDpi / area.logPixels;
            area.height = area.height * kBaseDpi / area.logPixels;
        }
        // The first display holding the cursor wins. If several sit at 0,0, the last of them is
        // the fallback.
        if (area.x == 0 && area.y == 0) fallback = {0, area.width};
        if (cursor.x >= area.x && cursor.y >= area.y && cursor.x < area.x + area.width &&
            cursor.y < area.y + area.height) {
            return {area.x, area.width};
        }
    }
    return fallback;
}

std::vector<DisplayArea> CurrentDisplayAreas() {
    std::vector<DisplayArea> areas;
    DISPLAY_DEVICEW device{};
    device.cb = sizeof device;
    for (DWORD index = 0; EnumDisplayDevicesW(nullptr, index, &device, 0); ++index) {
        DEVMODEW mode{};
        mode.dmSize = sizeof mode;
        if (EnumDisplaySettingsExW(device.DeviceName, ENUM_CURRENT_SETTINGS, &mode, 0)) {
            areas.push_back({mode.dmPosition.x, mode.dmPosition.y, static_cast<int>(mode.dmPelsWidth),
                             static_cast<int>(mode.dmPelsHeight), mode.dmLogPixels});
        }
        // The structure is cleared and its cb set again before the next enumeration call.
        device = DISPLAY_DEVICEW{};
        device.cb = sizeof device;
    }
    return areas;
}
