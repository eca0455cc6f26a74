/*
 * Holds what operations return. ServiceResult carries the raw status, headers, body and request id
 * of a finished request loop, and the OssResult chain turns headers into typed results. OssResult
 * keeps the request id, OssObjectResult adds the bucket and key, and GetObjectResult adds the body
 * stream and the object's metadata, both built from the same header map.
 */
#pragma once

#include <memory>
#include <string>

#include "HeaderMap.h"
#include "HttpMessage.h"

namespace CloudStore {
namespace OSS {

// What a successful request loop hands to an operation.
struct ServiceResult {
    std::string requestId;
    std::shared_ptr<ByteStream> body;
    HeaderMap headers;
    // Zero in a default-constructed result.
    int statusCode = 0;
};

// "x-oss-meta-*" headers (prefix removed) apart from the standard ones.
class ObjectMetaData {
public:
    ObjectMetaData() = default;
    explicit ObjectMetaData(const HeaderMap& headers);

    const HeaderMap& HttpMetaData() const { return standard_; }
    const HeaderMap& UserMetaData() const { return user_; }
    std::int64_t ContentLength() const;
    std::string ETag() const;

private:
    HeaderMap standard_;
    HeaderMap user_;
};

// The virtual destructor lets results be deleted through a base pointer.
class OssResult {
public:
    OssResult() = default;
    explicit OssResult(const HeaderMap& headers);
    virtual ~OssResult() = default;
    const std::string& RequestId() const { return requestId_; }

private:
    std::string requestId_;
};

class OssObjectResult : public OssResult {
public:
    OssObjectResult() = default;
    OssObjectResult(const HeaderMap& headers, std::string bucket, std::string key)
        : OssResult(headers), bucket_(std::move(bucket)), key_(std::move(key))
    {
    }
    const std::string& Bucket() const { return bucket_; }
    const std::string& Key() const { return key_; }

private:
    std::string bucket_;
    std::string key_;
};

class GetObjectResult : public OssObjectResult {
public:
    GetObjectResult() = default;
    // The headers are read twice: once for the request id in the base, and once to split them into
    // metadata.
    GetObjectResult(std::string bucket, std::string key, std::shared_ptr<ByteStream> content,
                    const HeaderMap& headers)
        : OssObjectResult(headers, std::move(bucket), std::move(key)),
          metaData_(headers),
          content_(std::move(content))
    {
    }
    const ObjectMetaData& MetaData() const { return metaData_; }
    const std::shared_ptr<ByteStream>& Content() const { return content_; }

private:
    ObjectMetaData metaData_;
    // Shared, so the stream stays alive as long as any copy of the result holds it.
    std::shared_ptr<ByteStream> content_;
};

}  // namespace OSS
}  // namespace CloudStore
