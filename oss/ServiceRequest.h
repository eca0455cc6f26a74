/*
 * Declares the base every request derives from. Subclasses supply headers, query parameters and
 * body, while the base holds the flags, the resource path, the response stream factory and a
 * progress hook.
 */
#pragma once

#include <map>
#include <memory>
#include <string>

#include "HeaderMap.h"
#include "HttpMessage.h"

namespace CloudStore {
namespace OSS {

// Query parameters, ordered byte-wise by name.
using ParameterMap = std::map<std::string, std::string>;

// Each value is a power of two, so flags combine with | into the single int that SetFlags stores.
enum RequestFlags {
    FLAG_SEND_CONTENT_MD5 = 1,
    FLAG_PATH_GIVEN = 2,
    FLAG_CHECK_CRC64 = 4,
    FLAG_REPORT_CLIENT_CRC64 = 8,
};

class ServiceRequest {
public:
    ServiceRequest();
    virtual ~ServiceRequest() = default;

    virtual HeaderMap HeaderSet() const = 0;
    virtual ParameterMap ParameterSet() const = 0;
    virtual std::shared_ptr<ByteStream> BodyStream() const = 0;

    int Flags() const { return flags_; }
    void SetFlags(int flags) { flags_ = flags; }
    const std::string& Path() const { return path_; }
    void SetPath(const std::string& path) { path_ = path; }

    const ResponseStreamFactory& GetResponseStreamFactory() const { return responseStreamFactory_; }
    void SetResponseStreamFactory(ResponseStreamFactory factory) { responseStreamFactory_ = std::move(factory); }
    const ProgressHook& GetProgressHook() const { return progressHook_; }
    void SetProgressHook(ProgressHook hook) { progressHook_ = std::move(hook); }

private:
    int flags_ = 0;
    std::string path_ = "/";
    // Set by the constructor, so it is only empty if it is replaced with an empty factory.
    ResponseStreamFactory responseStreamFactory_;
    ProgressHook progressHook_;
};

}  // namespace OSS
}  // namespace CloudStore
