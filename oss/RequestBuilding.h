#pragma once

#include <cstdint>
#include <istream>
#include <set>
#include <string>

#include "HeaderMap.h"
#include "HttpTypes.h"
#include "ServiceRequest.h"

namespace CloudStore {
namespace OSS {

std::string PercentEncode(const std::string& text);
std::string BuildHostUrl(const std::string& endpoint, const std::string& bucket, bool cnameEndpoint);
std::string BuildObjectPath(const std::string& endpoint, const std::string& bucket, const std::string& key);
// RFC 1123 date in GMT, e.g. "Tue, 08 Dec 2026 13:05:09 GMT".
std::string FormatHttpDate(std::int64_t epochSeconds);

// Base64 of the MD5 of what `body` holds from its read position on, read in pieces; the read
// position is put back afterwards. Empty when the digest cannot be made.
std::string ContentMd5(std::istream& body);

// Query parameter names that take part in the signed resource.
const std::set<std::string>& SignedSubresources();

// The text the Authorization signature is computed over.
std::string CanonicalStringBuilder(Method method, const HeaderMap& headers, const std::string& resource,
                                   const ParameterMap& parameters);

}  // namespace OSS
}  // namespace CloudStore
