#pragma once

#include <memory>
#include <string>

#include "ClientConfig.h"
#include "Credentials.h"
#include "OssRequest.h"
#include "OssResults.h"
#include "Outcome.h"

// <windows.h> maps GetObject to GDI's GetObjectW; in code that includes both, the name is the
// storage client's operation.
#ifdef GetObject
#undef GetObject
#endif

namespace CloudStore {
namespace OSS {

class OssClientImpl;

// The storage client: GetObject into the request's stream, and GetObjectMeta.
class OssClient {
public:
    OssClient(const std::string& endpoint, const std::string& accessKeyId, const std::string& accessKeySecret,
              const ClientConfig& config);
    OssClient(const std::string& endpoint, std::shared_ptr<CredentialsProvider> credentialsProvider,
              const ClientConfig& config);
    virtual ~OssClient();

    RequestOutcome<GetObjectResult> GetObject(const GetObjectRequest& request) const;
    RequestOutcome<ObjectMetaData> GetObjectMeta(const GetObjectMetaRequest& request) const;
    // True when a GetObjectMeta request succeeds; the reason of a failure is dropped.
    bool ObjectExists(const std::string& bucket, const std::string& key) const;

    const std::shared_ptr<OssClientImpl>& Impl() const { return impl_; }

private:
    std::shared_ptr<OssClientImpl> impl_;
};

}  // namespace OSS
}  // namespace CloudStore
