/*
 * Declares the object-request types that carry a bucket, a key and per-operation options.
 * OssRequest stores the bucket and key and offers virtual hooks that default to nothing:
 * CheckArguments returns 0, and PayloadText, OwnHeaders and OwnParameters return empty values, so
 * a subclass overrides only what it adds. OssObjectRequest adds requester-pays and version-id
 * settings. GetObjectRequest adds range, conditional, traffic and processing options on top of
 * those, while GetObjectMetaRequest adds parameters only.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ServiceRequest.h"

namespace CloudStore {
namespace OSS {

class OssRequest : public ServiceRequest {
public:
    // Bucket and key are fixed at construction and have no setters, so a request names one object
    // for its whole life.
    OssRequest(std::string bucket, std::string key) : bucket_(std::move(bucket)), key_(std::move(key)) {}

    HeaderMap HeaderSet() const override;
    ParameterMap ParameterSet() const override;
    std::shared_ptr<ByteStream> BodyStream() const override;

    // 0 when the arguments are fine, else a validation number (see ValidationMessage).
    virtual int CheckArguments() const { return 0; }
    virtual std::string PayloadText() const { return std::string(); }
    virtual HeaderMap OwnHeaders() const { return HeaderMap(); }
    virtual ParameterMap OwnParameters() const { return ParameterMap(); }

    const std::string& Bucket() const { return bucket_; }
    const std::string& Key() const { return key_; }

private:
    std::string bucket_;
    std::string key_;
};

class OssObjectRequest : public OssRequest {
public:
    using OssRequest::OssRequest;

    int CheckArguments() const override;
    HeaderMap OwnHeaders() const override;
    ParameterMap OwnParameters() const override;

    void SetRequesterPays(bool pays) { requesterPays_ = pays; }
    void SetVersionId(const std::string& versionId) { versionId_ = versionId; }

private:
    bool requesterPays_ = false;
    std::string versionId_;
};

class GetObjectRequest : public OssObjectRequest {
public:
    GetObjectRequest(std::string bucket, std::string key);

    int CheckArguments() const override;
    HeaderMap OwnHeaders() const override;
    ParameterMap OwnParameters() const override;

    // end -1 reads to the end of the object.
    void SetRange(std::int64_t start, std::int64_t end, bool standardMode = false);
    void SetModifiedSinceConstraint(const std::string& date) { modifiedSince_ = date; }
    void SetUnmodifiedSinceConstraint(const std::string& date) { unmodifiedSince_ = date; }
    // The ETag lists are copied in whole, so each call replaces the earlier list instead of
    // appending to it.
    void SetMatchingETagConstraints(const std::vector<std::string>& etags) { matchingETags_ = etags; }
    void SetNonmatchingETagConstraints(const std::vector<std::string>& etags) { nonmatchingETags_ = etags; }
    void SetTrafficLimit(std::uint64_t bitsPerSecond) { trafficLimit_ = bitsPerSecond; }
    void SetUserAgent(const std::string& userAgent) { userAgent_ = userAgent; }
    void AddParameter(const std::string& name, const std::string& value) { extraParameters_[name] = value; }
    void SetProcess(const std::string& process) { process_ = process; }

private:
    bool hasRange_ = false;
    // Start 0 with end -1 together describe the whole object until SetRange changes them.
    std::int64_t rangeStart_ = 0;
    std::int64_t rangeEnd_ = -1;
    bool rangeStandard_ = false;
    std::string modifiedSince_;
    std::string unmodifiedSince_;
    std::vector<std::string> matchingETags_;
    std::vector<std::string> nonmatchingETags_;
    std::uint64_t trafficLimit_ = 0;
    std::string userAgent_;
    // Keyed by name, so calling AddParameter with a name already present replaces its value
    // instead of adding a second entry.
    ParameterMap extraParameters_;
    std::string process_;
};

// Overrides only the parameters, so argument checks and headers come from OssObjectRequest.
class GetObjectMetaRequest : public OssObjectRequest {
public:
    using OssObjectRequest::OssObjectRequest;

    ParameterMap OwnParameters() const override;
};

}  // namespace OSS
}  // namespace CloudStore
