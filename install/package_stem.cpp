#include "install/package_stem.h"

#include <cstring>

bool IsUsablePackageStem(const char* stem) {
    if (!stem || !*stem) return false;
    if (std::strstr(stem, "..")) return false;
    for (const char* c = stem; *c; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte < 0x20 || byte == 0x7F) return false;
        if (std::strchr("\\/:*?\"<>|", *c)) return false;
    }
    return true;
}
