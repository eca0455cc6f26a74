/*
 * Converts text between a given code page and UTF-16 with two calls to the Windows conversion
 * function: the first measures the result and the second fills a string of exactly that size.
 */
#include "app/code_page.h"

#include <windows.h>

std::wstring WidenFrom(unsigned codePage, const std::string& text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    // A null buffer with size 0 makes the call return the units needed; no terminator is counted
    // because an explicit length is passed.
    const int units = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    if (units <= 0) return {};
    std::wstring wide(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), units);
    return wide;
}

std::string NarrowTo(unsigned codePage, const std::wstring& text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int bytes = WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return {};
    std::string narrow(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), size, narrow.data(), bytes, nullptr, nullptr);
    return narrow;
}
