#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "HttpMessage.h"

namespace CloudStore {
namespace OSS {

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Always answers a response; a transport failure is a status of CURL_STATUS_BASE or more.
    virtual std::shared_ptr<HttpResponse> Transfer(const std::shared_ptr<HttpRequest>& request) = 0;
    // Blocks for the given milliseconds; virtual so tests can record the waits instead.
    virtual void WaitBeforeRetry(std::int64_t milliseconds);

private:
    std::mutex waitMutex_;
    std::condition_variable waitCondition_;
};

}  // namespace OSS
}  // namespace CloudStore
