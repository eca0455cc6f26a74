/*
 * Header accessors over the case-insensitive HeaderMap. Header returns an empty string for a
 * missing name, so HasHeader is needed to tell missing from empty.
 */
#include "HttpMessage.h"

namespace CloudStore {
namespace OSS {

std::string HttpMessage::Header(const std::string& name) const
{
    const auto it = headers_.find(name);
    return it == headers_.end() ? std::string() : it->second;
}

bool HttpMessage::HasHeader(const std::string& name) const
{
    return headers_.count(name) != 0;
}

void HttpMessage::SetHeader(const std::string& name, const std::string& value)
{
    // Overwrites the value for a name given in any case and keeps the key spelling it was first
    // stored with.
    headers_[name] = value;
}

void HttpMessage::RemoveHeader(const std::string& name)
{
    headers_.erase(name);
}

}  // namespace OSS
}  // namespace CloudStore
