/*
 * Turns response headers into result objects: ObjectMetaData splits them into user and standard
 * maps and reads a few standard values back, while OssResult keeps the request id.
 */
#include "OssResults.h"

#include <cctype>
#include <cstdlib>

namespace CloudStore {
namespace OSS {

namespace {

// Lower-cases the name's first characters before comparing, so any capitalisation of the prefix
// matches.
bool HasUserPrefix(const std::string& name)
{
    static const char PREFIX[] = "x-oss-meta-";
    const std::size_t length = sizeof PREFIX - 1;
    if (name.size() < length)
        return false;
    for (std::size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != PREFIX[i])
            return false;
    return true;
}

}  // namespace

ObjectMetaData::ObjectMetaData(const HeaderMap& headers)
{
    for (const auto& header : headers) {
        // The 11 characters removed are the prefix, and the rest keeps its case, so
        // "X-OSS-META-Color" is stored as "Color".
        if (HasUserPrefix(header.first))
            user_[header.first.substr(11)] = header.second;
        else
            standard_[header.first] = header.second;
    }
}

std::int64_t ObjectMetaData::ContentLength() const
{
    const auto it = standard_.find("Content-Length");
    // -1 means the header is absent; text that is not a number yields 0 from strtoll.
    return it == standard_.end() ? -1 : std::strtoll(it->second.c_str(), nullptr, 10);
}

std::string ObjectMetaData::ETag() const
{
    const auto it = standard_.find("ETag");
    return it == standard_.end() ? std::string() : it->second;
}

OssResult::OssResult(const HeaderMap& headers)
{
    // The request id stays empty when the header is missing.
    const auto it = headers.find("x-oss-request-id");
    if (it != headers.end())
        requestId_ = it->second;
}

}  // namespace OSS
}  // namespace CloudStore
