/*
 * Settings shared by the service client and its curl transport: handle limits, timeouts, proxy,
 * TLS checks, optional rate limiters and an optional HTTP client.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "HttpTypes.h"
#include "RetryStrategy.h"

namespace CloudStore {
namespace OSS {

class HttpClient;

// A transfer speed limit, read while the transfer runs.
class RateLimiter {
public:
    virtual ~RateLimiter() = default;
    // In KiB/s. The transport multiplies it by 1024 for libcurl, where 0 means no limit, and reads
    // it again on each progress callback.
    virtual int RateKiBps() const = 0;
};

struct ClientConfig {
    ClientConfig();

    std::string userAgent;
    Scheme scheme = Scheme::Http;
    std::uint32_t maxConnections = 16;
    // Converted to whole seconds below 1 byte/s before libcurl aborts; 10000 gives 10.
    std::int32_t stallTimeoutMs = 10000;
    std::int32_t connectTimeoutMs = 5000;
    std::shared_ptr<RetryStrategy> retryStrategy;
    Scheme proxyScheme = Scheme::Http;
    std::string proxyHost;
    std::uint32_t proxyPort = 0;
    std::string proxyUserName;
    std::string proxyPassword;
    bool verifyPeer = true;
    std::string caPath;
    std::string caFile;
    bool cnameEndpoint = false;
    bool checkCrc64 = true;
    bool adjustClockSkew = true;
    std::shared_ptr<RateLimiter> sendRateLimiter;
    std::shared_ptr<RateLimiter> recvRateLimiter;
    std::string networkInterface;
    std::shared_ptr<void> executor;
    // When null, a CurlHttpClient is made from this config.
    std::shared_ptr<HttpClient> httpClient;
};

}  // namespace OSS
}  // namespace CloudStore
