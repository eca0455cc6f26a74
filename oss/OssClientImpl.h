/*
 * Declares the OSS client core, a Client subclass that keeps the endpoint, the credentials
 * provider and the signer. It overrides request composition and response checking for OSS.
 */
#pragma once

#include <memory>
#include <string>

#include "Client.h"
#include "Credentials.h"
#include "OssRequest.h"
#include "OssResults.h"
#include "Signer.h"

namespace CloudStore {
namespace OSS {

using ServiceOutcome = RequestOutcome<ServiceResult>;

class OssClientImpl : public Client {
public:
    OssClientImpl(const std::string& endpoint, std::shared_ptr<CredentialsProvider> credentialsProvider,
                  const ClientConfig& config);

    RequestOutcome<GetObjectResult> GetObject(const GetObjectRequest& request);
    RequestOutcome<ObjectMetaData> GetObjectMeta(const GetObjectMetaRequest& request);
    // Shared by GetObject and GetObjectMeta, which pass GET and HEAD.
    ServiceOutcome SendRequest(const OssRequest& request, Method method);

    std::shared_ptr<HttpRequest> ComposeHttpRequest(const std::string& endpoint, const ServiceRequest& request,
                                                    Method method) const override;

protected:
    // Adds the CRC-64 comparison on top of Client's own check and can rewrite the response's
    // status and message.
    bool ResponseFailed(const HttpResponse* response) const override;

private:
    void Sign(HttpRequest& httpRequest, const OssRequest& request) const;

    std::string endpoint_;
    std::shared_ptr<CredentialsProvider> credentialsProvider_;
    std::shared_ptr<HmacSha1Signer> signer_;
    // Fixed at construction from the given endpoint.
    bool endpointValid_;
};

}  // namespace OSS
}  // namespace CloudStore
