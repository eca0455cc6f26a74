/*
 * A URL held as its separate parts, parsed from text and rendered back; a port of -1 and a path of
 * "/" are the defaults.
 */
#pragma once

#include <string>

namespace CloudStore {
namespace OSS {

struct UrlParts {
    std::string scheme;
    std::string userName;
    std::string password;
    std::string host;
    int port = -1;
    std::string path = "/";
    std::string query;
    std::string fragment;

    static UrlParts Parse(const std::string& text);
    std::string Authority() const;
    std::string Render() const;
};

}  // namespace OSS
}  // namespace CloudStore
