/*
 * Declares an HttpClient whose Transfer sends each request through a CurlHandlePool, which can be
 * built with a caller-supplied handle factory. The private fields hold per-client transport
 * settings: user agent, proxy scheme, host, port and login, peer verification with CA path and
 * file, network interface, and send and receive rate limiters.
 */
#pragma once

#include <memory>
#include <string>

#include "ClientConfig.h"
#include "CurlHandlePool.h"
#include "HttpClient.h"

namespace CloudStore {
namespace OSS {

class CurlHttpClient : public HttpClient {
public:
    explicit CurlHttpClient(const ClientConfig& config, CurlHandlePool::HandleFactory handleFactory = nullptr);

    std::shared_ptr<HttpResponse> Transfer(const std::shared_ptr<HttpRequest>& request) override;

    const CurlHandlePool& Pool() const { return pool_; }

private:
    CurlHandlePool pool_;
    std::string userAgent_;
    Scheme proxyScheme_;
    std::string proxyHost_;
    std::uint32_t proxyPort_;
    std::string proxyUserName_;
    std::string proxyPassword_;
    bool verifyPeer_;
    std::string caPath_;
    std::string caFile_;
    std::string networkInterface_;
    std::shared_ptr<RateLimiter> sendRateLimiter_;
    std::shared_ptr<RateLimiter> recvRateLimiter_;
};

}  // namespace OSS
}  // namespace CloudStore
