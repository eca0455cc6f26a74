/*
 * Implements the case-insensitive ordering behind HeaderMap, so "Content-Type" and "content-type"
 * are one key.
 */
#include "HeaderMap.h"

#include <algorithm>

namespace CloudStore {
namespace OSS {

namespace {
// Only ASCII A-Z is folded; other bytes compare by their unsigned value.
unsigned char Lower(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}
}  // namespace

bool CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // Casting to unsigned char first keeps bytes above 127 from becoming negative.
        return Lower(static_cast<unsigned char>(x)) < Lower(static_cast<unsigned char>(y));
    });
}

}  // namespace OSS
}  // namespace CloudStore
