/*
 * Widens through WidenGbk and keeps the result only when it and its terminator fit.
 */
#include "system/bounded_widen.h"

#include "app/code_page.h"

bool WidenWithin(const std::string& text, size_t maxUnits, std::wstring& out) {
    out = WidenGbk(text);
    if ((out.empty() && !text.empty()) || out.size() + 1 > maxUnits) {
        out.clear();
        return false;
    }
    return true;
}
