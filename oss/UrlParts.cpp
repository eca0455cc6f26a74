/*
 * Splits a URL or endpoint text into scheme, credentials, host, port, path, query and fragment,
 * and joins them back into an authority or a full URL.
 */
#include "UrlParts.h"

#include <cctype>

namespace CloudStore {
namespace OSS {

namespace {

// Port text of digits only, in range; anything else counts as no port.
int ParsePort(const std::string& text)
{
    // Text longer than five digits is refused before the loop, so value cannot overflow: "8080"
    // gives 8080, while "65536" and "80a" give -1.
    if (text.empty() || text.size() > 5)
        return -1;
    int value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return -1;
        value = value * 10 + (c - '0');
    }
    return value <= 65535 ? value : -1;
}

}  // namespace

UrlParts UrlParts::Parse(const std::string& text)
{
    UrlParts url;
    std::string rest = text;
    // Parts are cut off in a fixed order. The fragment goes before the query, so a ? after # stays
    // in the fragment. The path goes next, so an @ or : in the path is not taken as credentials or
    // a port.
    const auto schemeEnd = rest.find("://");
    if (schemeEnd != std::string::npos) {
        url.scheme = rest.substr(0, schemeEnd);
        for (char& c : url.scheme)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        rest.erase(0, schemeEnd + 3);
    }
    const auto hash = rest.find('#');
    if (hash != std::string::npos) {
        url.fragment = rest.substr(hash + 1);
        rest.erase(hash);
    }
    const auto question = rest.find('?');
    if (question != std::string::npos) {
        url.query = rest.substr(question + 1);
        rest.erase(question);
    }
    const auto slash = rest.find('/');
    if (slash != std::string::npos) {
        url.path = rest.substr(slash);
        rest.erase(slash);
    }

    const auto at = rest.rfind('@');
    if (at != std::string::npos) {
        const std::string user = rest.substr(0, at);
        const auto colon = user.find(':');
        url.userName = user.substr(0, colon);
        if (colon != std::string::npos)
            url.password = user.substr(colon + 1);
        rest.erase(0, at + 1);
    }
    const auto colon = rest.rfind(':');
    // A colon followed later by ] belongs to a bracketed IPv6 host, so "[::1]" keeps its colons
    // while "[::1]:9000" gets port 9000.
    if (colon != std::string::npos && rest.find(']', colon) == std::string::npos) {
        url.port = ParsePort(rest.substr(colon + 1));
        rest.erase(colon);
    }
    url.host = rest;
    return url;
}

std::string UrlParts::Authority() const
{
    std::string text;
    if (!userName.empty() || !password.empty()) {
        text += userName;
        if (!password.empty())
            text += ":" + password;
        text += "@";
    }
    text += host;
    // Negative ports, such as the -1 from a port Parse could not read, are left out of the text.
    if (port >= 0)
        text += ":" + std::to_string(port);
    return text;
}

std::string UrlParts::Render() const
{
    std::string text;
    if (!scheme.empty())
        text += scheme + "://";
    text += Authority();
    // An empty path is written as /.
    text += path.empty() ? "/" : path;
    if (!query.empty())
        text += "?" + query;
    if (!fragment.empty())
        text += "#" + fragment;
    return text;
}

}  // namespace OSS
}  // namespace CloudStore
