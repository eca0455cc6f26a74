/*
 * Public storage client that forwards each call to a shared OssClientImpl, keeping the
 * implementation type out of the public header.
 */
#include "OssClient.h"

#include "OssClientImpl.h"

namespace CloudStore {
namespace OSS {

// Wraps the key pair in a SimpleCredentialsProvider with an empty security token.
OssClient::OssClient(const std::string& endpoint, const std::string& accessKeyId,
                     const std::string& accessKeySecret, const ClientConfig& config)
    : OssClient(endpoint,
                std::make_shared<SimpleCredentialsProvider>(AccessCredentials{accessKeyId, accessKeySecret, ""}),
                config)
{
}

OssClient::OssClient(const std::string& endpoint, std::shared_ptr<CredentialsProvider> credentialsProvider,
                     const ClientConfig& config)
    : impl_(std::make_shared<OssClientImpl>(endpoint, std::move(credentialsProvider), config))
{
}

OssClient::~OssClient() = default;

RequestOutcome<GetObjectResult> OssClient::GetObject(const GetObjectRequest& request) const
{
    return impl_->GetObject(request);
}

RequestOutcome<ObjectMetaData> OssClient::GetObjectMeta(const GetObjectMetaRequest& request) const
{
    return impl_->GetObjectMeta(request);
}

bool OssClient::ObjectExists(const std::string& bucket, const std::string& key) const
{
    // Any failure reads as false, not only a missing object; this includes a validation or network
    // error.
    return GetObjectMeta(GetObjectMetaRequest(bucket, key)).IsSuccess();
}

}  // namespace OSS
}  // namespace CloudStore
