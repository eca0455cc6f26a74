/*
 * Builds the headers, query parameters, body and argument checks of OSS requests. HeaderSet and
 * ParameterSet take what OwnHeaders and OwnParameters return. Each subclass extends its base's
 * maps before adding its own entries. CheckArguments returns zero when valid and a code otherwise,
 * and subclasses run the base checks first. GetObjectRequest turns on CRC-64 checking and encodes
 * its range and conditional options as headers.
 */
#include "OssRequest.h"

#include <sstream>

#include "RequestChecks.h"

namespace CloudStore {
namespace OSS {

namespace {

std::string Join(const std::vector<std::string>& items)
{
    std::string text;
    for (const auto& item : items)
        text += (text.empty() ? "" : ",") + item;
    return text;
}

}  // namespace

HeaderMap OssRequest::HeaderSet() const
{
    HeaderMap headers = OwnHeaders();
    // Content-Type defaults to application/xml only when the request's own headers have none.
    if (headers.count("Content-Type") == 0)
        headers["Content-Type"] = "application/xml";
    return headers;
}

ParameterMap OssRequest::ParameterSet() const
{
    return OwnParameters();
}

std::shared_ptr<ByteStream> OssRequest::BodyStream() const
{
    const std::string payload = PayloadText();
    // An empty payload means no body, which sends ComposeHttpRequest down its no-body branch for
    // Content-Length.
    if (payload.empty())
        return nullptr;
    return std::make_shared<std::stringstream>(payload);
}

int OssObjectRequest::CheckArguments() const
{
    // The bucket is checked before the key, so a request with both invalid reports the bucket's
    // code.
    if (!BucketNameValid(Bucket()))
        return 101001;
    if (!ObjectKeyValid(Key()))
        return 101002;
    return 0;
}

HeaderMap OssObjectRequest::OwnHeaders() const
{
    HeaderMap headers;
    if (requesterPays_)
        headers["x-oss-request-payer"] = "requester";
    return headers;
}

ParameterMap OssObjectRequest::OwnParameters() const
{
    ParameterMap parameters;
    if (!versionId_.empty())
        parameters["versionId"] = versionId_;
    return parameters;
}

GetObjectRequest::GetObjectRequest(std::string bucket, std::string key)
    : OssObjectRequest(std::move(bucket), std::move(key))
{
    // Every GetObjectRequest asks for CRC-64 checking. ComposeHttpRequest still requires the
    // client config to enable it, and ranged requests skip the comparison.
    SetFlags(Flags() | FLAG_CHECK_CRC64);
}

void GetObjectRequest::SetRange(std::int64_t start, std::int64_t end, bool standardMode)
{
    // An end of -1 means open-ended; the values are checked only later, in CheckArguments.
    hasRange_ = true;
    rangeStart_ = start;
    rangeEnd_ = end;
    rangeStandard_ = standardMode;
}

int GetObjectRequest::CheckArguments() const
{
    const int base = OssObjectRequest::CheckArguments();
    if (base != 0)
        return base;
    // A valid range has a start of at least 0 and an end that is either -1 or not below the start;
    // (10, 5) and (-1, 9) fail, while (0, 0) passes.
    if (hasRange_ && (rangeStart_ < 0 || rangeEnd_ < -1 || (rangeEnd_ != -1 && rangeEnd_ < rangeStart_)))
        return 101045;
    return 0;
}

HeaderMap GetObjectRequest::OwnHeaders() const
{
    HeaderMap headers = OssObjectRequest::OwnHeaders();
    if (hasRange_) {
        // Example: (0, 99) gives "bytes=0-99" and (100, -1) gives "bytes=100-".
        std::string range = "bytes=" + std::to_string(rangeStart_) + "-";
        if (rangeEnd_ != -1)
            range += std::to_string(rangeEnd_);
        headers["Range"] = range;
        if (rangeStandard_)
            headers["x-oss-range-behavior"] = "standard";
    }
    if (!modifiedSince_.empty())
        headers["If-Modified-Since"] = modifiedSince_;
    if (!unmodifiedSince_.empty())
        headers["If-Unmodified-Since"] = unmodifiedSince_;
    if (!matchingETags_.empty())
        headers["If-Match"] = Join(matchingETags_);
    if (!nonmatchingETags_.empty())
        headers["If-None-Match"] = Join(nonmatchingETags_);
    // Zero means no traffic-limit header is sent.
    if (trafficLimit_ != 0)
        headers["x-oss-traffic-limit"] = std::to_string(trafficLimit_);
    if (!userAgent_.empty())
        headers["User-Agent"] = userAgent_;
    return headers;
}

ParameterMap GetObjectRequest::OwnParameters() const
{
    ParameterMap parameters = OssObjectRequest::OwnParameters();
    // Extra parameters are copied over the base ones, so an extra named versionId replaces the
    // version; x-oss-process from process_ is applied last and wins.
    for (const auto& parameter : extraParameters_)
        parameters[parameter.first] = parameter.second;
    if (!process_.empty())
        parameters["x-oss-process"] = process_;
    return parameters;
}

ParameterMap GetObjectMetaRequest::OwnParameters() const
{
    ParameterMap parameters = OssObjectRequest::OwnParameters();
    // The value is empty, so the query carries the bare name objectMeta.
    parameters["objectMeta"] = "";
    return parameters;
}

}  // namespace OSS
}  // namespace CloudStore
