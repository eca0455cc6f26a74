// Code page 936 to UTF-16 into a buffer of fixed size, as the system calls take their paths.
#pragma once

#include <string>

// Converts `text` to UTF-16 into `out` when the result with its terminator needs at most
// `maxUnits` units; otherwise (or when the bytes cannot be converted) answers false and clears `out`.
bool WidenWithin(const std::string& text, size_t maxUnits, std::wstring& out);
