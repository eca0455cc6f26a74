#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ClientConfig.h"
#include "HttpClient.h"
#include "Outcome.h"
#include "ServiceRequest.h"

namespace CloudStore {
namespace OSS {

// Sends one request to the end: attempts, clock-skew correction and retries.
class Client {
public:
    using Clock = std::function<std::int64_t()>;

    Client(std::string serviceName, const ClientConfig& config);
    virtual ~Client() = default;
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    HttpOutcome SendWithRetries(const std::string& endpoint, const ServiceRequest& request, Method method);
    HttpOutcome SendOnce(const std::string& endpoint, const ServiceRequest& request, Method method);

    std::int64_t RequestDateOffset() const { return requestDateOffset_.load(); }
    const ClientConfig& Config() const { return config_; }
    const std::shared_ptr<HttpClient>& GetHttpClient() const { return httpClient_; }
    // Epoch seconds of the local clock; replaceable so tests can fix the date.
    void SetClock(Clock clock) { clock_ = std::move(clock); }

protected:
    virtual std::shared_ptr<HttpRequest> ComposeHttpRequest(const std::string& endpoint,
                                                            const ServiceRequest& request, Method method) const = 0;
    virtual bool ResponseFailed(const HttpResponse* response) const;
    std::int64_t Now() const { return clock_(); }

private:
    void CorrectClockSkew(const ServiceError& error);

    // Written by whichever thread meets a skew error; atomic so concurrent readers stay defined.
    std::atomic<std::int64_t> requestDateOffset_{0};
    std::string serviceName_;
    ClientConfig config_;
    std::shared_ptr<HttpClient> httpClient_;
    Clock clock_;
};

}  // namespace OSS
}  // namespace CloudStore
