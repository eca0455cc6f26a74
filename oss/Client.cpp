/*
 * Sends one service request through an HTTP client and retries failures as the configured strategy
 * allows. A subclass builds the HTTP request and may redefine failure. Each failed attempt is
 * checked for a clock-skew reply, which sets requestDateOffset_ before the next attempt.
 */
#include "Client.h"

#include <ctime>

#include <tinyxml2.h>

#include "CurlHttpClient.h"
#include "ErrorParsing.h"

namespace CloudStore {
namespace OSS {

// When the config has no HTTP client, a CurlHttpClient is built from the config. The default clock
// is the system time in epoch seconds.
Client::Client(std::string serviceName, const ClientConfig& config)
    : serviceName_(std::move(serviceName)),
      config_(config),
      httpClient_(config.httpClient ? config.httpClient : std::make_shared<CurlHttpClient>(config)),
      clock_([] { return static_cast<std::int64_t>(std::time(nullptr)); })
{
}

bool Client::ResponseFailed(const HttpResponse* response) const
{
    // A null response or any status outside 200–299 fails, e.g. 304.
    return response == nullptr || response->StatusCode() / 100 != 2;
}

HttpOutcome Client::SendOnce(const std::string& endpoint, const ServiceRequest& request, Method method)
{
    const auto httpRequest = ComposeHttpRequest(endpoint, request, method);
    const auto response = httpClient_->Transfer(httpRequest);
    if (ResponseFailed(response.get()))
        return HttpOutcome(MakeServiceError(response.get()));
    return HttpOutcome(response);
}

void Client::CorrectClockSkew(const ServiceError& error)
{
    // Used only when adjustment is on, and only for a 403 whose body names RequestTimeTooSkewed
    // and parses as XML with a root element starting with Error.
    if (!config_.adjustClockSkew || error.status != 403 ||
        error.message.find("RequestTimeTooSkewed") == std::string::npos)
        return;
    tinyxml2::XMLDocument document;
    if (document.Parse(error.message.data(), error.message.size()) != tinyxml2::XML_SUCCESS)
        return;
    const tinyxml2::XMLElement* root = document.RootElement();
    if (root == nullptr || std::string(root->Name()).compare(0, 5, "Error") != 0)
        return;
    const tinyxml2::XMLElement* serverTime = root->FirstChildElement("ServerTime");
    const char* text = serverTime != nullptr ? serverTime->GetText() : nullptr;
    const std::int64_t t = ParseIso8601Utc(text != nullptr ? text : "");
    // A result of -1 leaves the offset unchanged. Otherwise a server time of 1000 against a local
    // 940 stores 60.
    if (t != -1)
        requestDateOffset_ = t - Now();
}

HttpOutcome Client::SendWithRetries(const std::string& endpoint, const ServiceRequest& request, Method method)
{
    // attempt is 0 after the first failure. The loop ends only on success, or when the strategy,
    // or its absence, refuses another try.
    for (int attempt = 0;; ++attempt) {
        HttpOutcome outcome = SendOnce(endpoint, request, method);
        if (outcome.IsSuccess())
            return outcome;
        const ServiceError& error = outcome.GetError();
        CorrectClockSkew(error);
        const auto& strategy = config_.retryStrategy;
        if (!strategy || !strategy->RetryAllowed(error, attempt))
            return outcome;
        httpClient_->WaitBeforeRetry(strategy->RetryDelayMs(error, attempt));
        // Dropping the outcome here releases the attempt's body stream before the next one opens it.
    }
}

}  // namespace OSS
}  // namespace CloudStore
