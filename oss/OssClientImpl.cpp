/*
 * Implements the OSS operations on top of Client's request pipeline. Each public call goes through
 * SendRequest. SendRequest validates the arguments and the endpoint, hands the request to
 * SendWithRetries, and converts the outcome into a ServiceResult or a StorageError.
 * ComposeHttpRequest and ResponseFailed override Client's hooks. The first builds and signs each
 * HttpRequest; the second judges each response and turns a CRC-64 mismatch into a failure.
 * Credentials are fetched again for every signature.
 */
#include "OssClientImpl.h"

#include <cstdlib>
#include <istream>

#include "ErrorParsing.h"
#include "RequestBuilding.h"
#include "RequestChecks.h"
#include "SdkLog.h"

namespace CloudStore {
namespace OSS {

namespace {

const char* const COMPONENT = "OssClientImpl";

// Failures found before any network call use the code "ValidateError".
StorageError ValidateError(const std::string& message)
{
    StorageError error;
    error.code = "ValidateError";
    error.message = message;
    return error;
}

}  // namespace

// Endpoint validity is computed once here, so SendRequest rejects every request without contacting
// the network while the endpoint is invalid.
OssClientImpl::OssClientImpl(const std::string& endpoint, std::shared_ptr<CredentialsProvider> credentialsProvider,
                             const ClientConfig& config)
    : Client("OSS", config),
      endpoint_(endpoint),
      credentialsProvider_(std::move(credentialsProvider)),
      signer_(std::make_shared<HmacSha1Signer>()),
      endpointValid_(EndpointHostValid(endpoint))
{
}

ServiceOutcome OssClientImpl::SendRequest(const OssRequest& request, Method method)
{
    // Argument checks come first, so a bad bucket or key is reported even when the endpoint is
    // also invalid; ValidationMessage turns a non-zero code into text.
    const int check = request.CheckArguments();
    if (check != 0)
        return ServiceOutcome(ValidateError(ValidationMessage(check)));
    if (!endpointValid_)
        return ServiceOutcome(ValidateError("The endpoint is invalid."));

    HttpOutcome outcome = SendWithRetries(endpoint_, request, method);
    // The failed transfer's ServiceError becomes a StorageError, and for server-error statuses the
    // OSS XML error body is parsed.
    if (!outcome.IsSuccess())
        return ServiceOutcome(MakeStorageError(outcome.GetError()));

    const auto& response = outcome.GetResult();
    ServiceResult result;
    result.requestId = response->Header("x-oss-request-id");
    // The result shares the response's body stream rather than holding its own.
    result.body = response->Body();
    result.headers = response->Headers();
    result.statusCode = response->StatusCode();
    // The client CRC header, in decimal text, is added only when the request sets both the check
    // flag and the report flag. GetObjectRequest sets only the check flag itself.
    if ((request.Flags() & FLAG_CHECK_CRC64) && (request.Flags() & FLAG_REPORT_CLIENT_CRC64))
        result.headers["x-oss-hash-crc64ecma-by-client"] = std::to_string(response->Request()->Crc64Result());
    return ServiceOutcome(std::move(result));
}

RequestOutcome<GetObjectResult> OssClientImpl::GetObject(const GetObjectRequest& request)
{
    ServiceOutcome outcome = SendRequest(request, Method::Get);
    if (!outcome.IsSuccess())
        return RequestOutcome<GetObjectResult>(outcome.GetError());
    const ServiceResult& result = outcome.GetResult();
    return RequestOutcome<GetObjectResult>(GetObjectResult(request.Bucket(), request.Key(), result.body, result.headers));
}

RequestOutcome<ObjectMetaData> OssClientImpl::GetObjectMeta(const GetObjectMetaRequest& request)
{
    ServiceOutcome outcome = SendRequest(request, Method::Head);
    if (!outcome.IsSuccess())
        return RequestOutcome<ObjectMetaData>(outcome.GetError());
    // GetObjectMeta uses HEAD, so the metadata comes from the response headers alone.
    return RequestOutcome<ObjectMetaData>(ObjectMetaData(outcome.GetResult().headers));
}

bool OssClientImpl::ResponseFailed(const HttpResponse* response) const
{
    // Client's own failure test takes precedence; the CRC test runs only on responses it accepted.
    if (Client::ResponseFailed(response))
        return true;
    const auto& request = response->Request();
    // The CRC test is skipped when CRC checking is off, for ranged requests, and when the server
    // sent no x-oss-hash-crc64ecma header.
    if (!request || !request->CheckCrc64() || request->HasHeader("Range") ||
        !response->HasHeader("x-oss-hash-crc64ecma"))
        return false;
    // The server hash is decimal text; text that strtoull cannot parse reads as 0 and mismatches
    // any non-zero client CRC.
    const std::uint64_t serverCrc = std::strtoull(response->Header("x-oss-hash-crc64ecma").c_str(), nullptr, 10);
    const std::uint64_t clientCrc = request->Crc64Result();
    if (serverCrc == clientCrc)
        return false;
    // The response is rewritten in place. A ServiceError later built from it by MakeServiceError
    // therefore carries CRC_MISMATCH_STATUS, which is outside the server-error range, and takes
    // this status message as its text.
    auto* failed = const_cast<HttpResponse*>(response);
    failed->SetStatusCode(CRC_MISMATCH_STATUS);
    failed->SetStatusMessage("Crc64 validation failed. Expected hash:" + std::to_string(serverCrc) +
                             " not equal to calculated hash:" + std::to_string(clientCrc) +
                             ". Transferd bytes:" + std::to_string(request->TransferredBytes()) +
                             ". RequestId:" + response->Header("x-oss-request-id"));
    return true;
}

void OssClientImpl::Sign(HttpRequest& httpRequest, const OssRequest& request) const
{
    // Fetched on each call, so a provider can return different credentials between requests.
    const AccessCredentials credentials = credentialsProvider_->GetCredentials();
    if (!credentials.securityToken.empty())
        httpRequest.SetHeader("x-oss-security-token", credentials.securityToken);

    const ParameterMap parameters = request.ParameterSet();
    // Example: bucket "b" and key "k" give "/b/k"; with an empty bucket the resource is "/k".
    std::string resource = "/";
    if (!request.Bucket().empty())
        resource += request.Bucket() + "/";
    resource += request.Key();

    const std::string canonical =
        CanonicalStringBuilder(httpRequest.GetMethod(), httpRequest.Headers(), resource, parameters);
    const std::string signature = signer_->Generate(canonical, credentials.accessKeySecret);
    // The header takes the form "OSS <key id>:<signature>".
    const std::string authorization = "OSS " + credentials.accessKeyId + ":" + signature;
    httpRequest.SetHeader("Authorization", authorization);
    // Checked first so that the log calls run only when debug logging is on.
    if (SdkLogEnabled(LOG_DEBUG)) {
        SdkLog(LOG_DEBUG, COMPONENT, "client(%p) request(%p) CanonicalString:%s",
               static_cast<const void*>(this), static_cast<void*>(&httpRequest), canonical.c_str());
        SdkLog(LOG_DEBUG, COMPONENT, "client(%p) request(%p) Authorization:%s", static_cast<const void*>(this),
               static_cast<void*>(&httpRequest), authorization.c_str());
    }
}

std::shared_ptr<HttpRequest> OssClientImpl::ComposeHttpRequest(const std::string& endpoint,
                                                               const ServiceRequest& serviceRequest,
                                                               Method method) const
{
    // Assumes the ServiceRequest is an OssRequest; this static_cast is not checked.
    const auto& request = static_cast<const OssRequest&>(serviceRequest);
    auto httpRequest = std::make_shared<HttpRequest>(method);
    httpRequest->SetResponseStreamFactory(request.GetResponseStreamFactory());

    for (const auto& header : request.HeaderSet())
        httpRequest->SetHeader(header.first, header.second);
    httpRequest->SetHeader("User-Agent", Config().userAgent);
    // An x-oss-date header overrides Date. Without one, Date is filled with the current time plus
    // RequestDateOffset.
    if (httpRequest->HasHeader("x-oss-date"))
        httpRequest->SetHeader("Date", httpRequest->Header("x-oss-date"));
    if (!httpRequest->HasHeader("Date"))
        httpRequest->SetHeader("Date", FormatHttpDate(Now() + RequestDateOffset()));

    if (const auto body = request.BodyStream()) {
        if (!httpRequest->HasHeader("Content-Length")) {
            // The length is measured by seeking to the end and back, which leaves the stream at
            // its start for sending; a Content-Length already set is kept.
            body->seekg(0, std::ios::end);
            const auto length = static_cast<long long>(body->tellg());
            body->seekg(0, std::ios::beg);
            httpRequest->SetHeader("Content-Length", std::to_string(length));
        }
        // Content-MD5 is added only when the flag asks for it and no value exists yet; an empty
        // ContentMd5 result leaves the header out.
        if ((request.Flags() & FLAG_SEND_CONTENT_MD5) && !httpRequest->HasHeader("Content-MD5")) {
            const std::string md5 = ContentMd5(*body);
            if (!md5.empty())
                httpRequest->SetHeader("Content-MD5", md5);
        }
        httpRequest->SetBody(body);
    } else if (method == Method::Get || method == Method::Post) {
        httpRequest->SetHeader("Content-Length", "0");
    } else {
        httpRequest->RemoveHeader("Content-Length");
    }

    // A request with a given path uses that URL as parsed and is not signed.
    if (request.Flags() & FLAG_PATH_GIVEN) {
        httpRequest->SetUrl(UrlParts::Parse(request.Path()));
    } else {
        // Signing runs after all the headers above are set and before the URL is built; it reads
        // the headers and the request, not the URL.
        Sign(*httpRequest, request);
        const std::string hostUrl = BuildHostUrl(endpoint, request.Bucket(), Config().cnameEndpoint);
        UrlParts url = UrlParts::Parse(hostUrl);
        url.path = BuildObjectPath(endpoint, request.Bucket(), request.Key());
        if (SdkLogEnabled(LOG_DEBUG))
            SdkLog(LOG_DEBUG, COMPONENT, "client(%p) request(%p) host:%s, path:%s", static_cast<const void*>(this),
                   static_cast<void*>(httpRequest.get()), hostUrl.c_str(), url.path.c_str());
        std::string query;
        // A parameter with an empty value is sent as a bare name: objectMeta gives "&objectMeta"
        // and versionId "v1" gives "&versionId=v1". The first '&' is dropped below.
        for (const auto& parameter : request.ParameterSet()) {
            query += "&" + PercentEncode(parameter.first);
            if (!parameter.second.empty())
                query += "=" + PercentEncode(parameter.second);
        }
        if (!query.empty())
            url.query = query.substr(1);
        httpRequest->SetUrl(url);
    }

    httpRequest->SetProgressHook(request.GetProgressHook());
    // CRC checking needs both the client config and the request flag.
    httpRequest->SetCheckCrc64(Config().checkCrc64 && (request.Flags() & FLAG_CHECK_CRC64) != 0);
    return httpRequest;
}

}  // namespace OSS
}  // namespace CloudStore
