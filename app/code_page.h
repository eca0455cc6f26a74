// Narrow strings of the installer hold code page 936 (GBK) bytes; these convert at the edges where
// an interface takes UTF-16 or where a text arrives in another code page.
#pragma once

#include <string>

// Converts `text` from `codePage` to UTF-16. Empty when the bytes cannot be converted.
std::wstring WidenFrom(unsigned codePage, const std::string& text);
// Converts UTF-16 to `codePage`. Empty when the text cannot be converted.
std::string NarrowTo(unsigned codePage, const std::wstring& text);

inline std::wstring WidenGbk(const std::string& text) { return WidenFrom(936, text); }
inline std::string NarrowGbk(const std::wstring& text) { return NarrowTo(936, text); }
