/*
 * Defines the request and response messages passed to an HttpClient. Both have a header map and a
 * body stream held by shared pointer. HttpRequest adds a method, a URL, a factory for the stream
 * that receives the response body, a progress hook and CRC-64 state. HttpResponse keeps the
 * request it answers, so response checks can read that request's computed CRC and byte count.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "HeaderMap.h"
#include "HttpTypes.h"
#include "UrlParts.h"

namespace CloudStore {
namespace OSS {

using ByteStream = std::iostream;
using ResponseStreamFactory = std::function<std::shared_ptr<ByteStream>()>;

// Called after each chunk of body bytes: (chunk size, bytes so far, total bytes, user pointer).
struct ProgressHook {
    std::function<void(std::uint64_t, std::int64_t, std::int64_t, void*)> callback;
    // Passed back unchanged as the callback's last argument; the hook never deletes it.
    void* user = nullptr;
};

class HttpMessage {
public:
    virtual ~HttpMessage() = default;

    const HeaderMap& Headers() const { return headers_; }
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
    void SetHeader(const std::string& name, const std::string& value);
    void RemoveHeader(const std::string& name);

    // Returns a reference to the shared pointer; a null pointer means there is no body.
    const std::shared_ptr<ByteStream>& Body() const { return body_; }
    void SetBody(std::shared_ptr<ByteStream> body) { body_ = std::move(body); }

private:
    HeaderMap headers_;
    std::shared_ptr<ByteStream> body_;
};

class HttpRequest : public HttpMessage {
public:
    // The method is fixed at construction and defaults to Get.
    explicit HttpRequest(Method method = Method::Get) : method_(method) {}

    Method GetMethod() const { return method_; }
    const UrlParts& Url() const { return url_; }
    void SetUrl(const UrlParts& url) { url_ = url; }

    const ResponseStreamFactory& GetResponseStreamFactory() const { return responseStreamFactory_; }
    void SetResponseStreamFactory(ResponseStreamFactory factory) { responseStreamFactory_ = std::move(factory); }
    const ProgressHook& GetProgressHook() const { return progressHook_; }
    void SetProgressHook(ProgressHook hook) { progressHook_ = std::move(hook); }

    // ComposeHttpRequest sets this from the config and the request flags; when it is on,
    // ResponseFailed compares Crc64Result with the server's hash.
    bool CheckCrc64() const { return checkCrc64_; }
    void SetCheckCrc64(bool on) { checkCrc64_ = on; }
    std::uint64_t Crc64Result() const { return crc64Result_; }
    void SetCrc64Result(std::uint64_t crc) { crc64Result_ = crc; }
    // This byte count is quoted in the CRC mismatch message.
    std::int64_t TransferredBytes() const { return transferredBytes_; }
    void SetTransferredBytes(std::int64_t count) { transferredBytes_ = count; }

private:
    Method method_;
    UrlParts url_;
    ResponseStreamFactory responseStreamFactory_;
    ProgressHook progressHook_;
    bool checkCrc64_ = false;
    std::uint64_t crc64Result_ = 0;
    std::int64_t transferredBytes_ = 0;
};

class HttpResponse : public HttpMessage {
public:
    // Holding the request keeps it alive for as long as the response exists, so Request() stays
    // usable after Transfer returns.
    explicit HttpResponse(std::shared_ptr<HttpRequest> request) : request_(std::move(request)) {}

    const std::shared_ptr<HttpRequest>& Request() const { return request_; }
    // Zero until set; transport failures and CRC mismatches are reported through the
    // CURL_STATUS_BASE and CRC_MISMATCH_STATUS values.
    int StatusCode() const { return statusCode_; }
    void SetStatusCode(int code) { statusCode_ = code; }
    const std::string& StatusMessage() const { return statusMessage_; }
    void SetStatusMessage(const std::string& message) { statusMessage_ = message; }

private:
    std::shared_ptr<HttpRequest> request_;
    int statusCode_ = 0;
    std::string statusMessage_;
};

}  // namespace OSS
}  // namespace CloudStore
