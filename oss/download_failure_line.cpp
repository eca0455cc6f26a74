#include "download_failure_line.h"

#include <cstring>

namespace {

constexpr size_t kLineLimit = 2045;
// Far above any real code or request id; keeps room for the message when a field is absurd.
constexpr size_t kFieldLimit = 256;
constexpr char kEllipsis[] = "...";

std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    }
    return text;
}

// Cuts to at most `limit` bytes ending in "...", never inside a UTF-8 sequence.
std::string Shorten(const std::string& text, size_t limit) {
    if (text.size() <= limit) return text;
    const size_t marker = std::strlen(kEllipsis);
    if (limit < marker) return std::string(limit, '.');
    size_t keep = limit - marker;
    while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
    return text.substr(0, keep) + kEllipsis;
}

std::string Join(const std::string& code, const std::string& message, const std::string& requestId) {
    return "Downfile Fail,code:" + code + ",message:" + message + ",requestId:" + requestId;
}

}  // namespace

std::string FormatDownloadFailureLine(const std::string& code, const std::string& message,
                                      const std::string& requestId) {
    std::string line = Join(OneLine(code), OneLine(message), OneLine(requestId));
    if (line.size() <= kLineLimit) return line;
    const std::string shortCode = Shorten(OneLine(code), kFieldLimit);
    const std::string shortId = Shorten(OneLine(requestId), kFieldLimit);
    const size_t fixed = Join(shortCode, "", shortId).size();
    return Join(shortCode, Shorten(OneLine(message), kLineLimit - fixed), shortId);
}
