#include "HttpClient.h"

#include <chrono>

namespace CloudStore {
namespace OSS {

void HttpClient::WaitBeforeRetry(std::int64_t milliseconds)
{
    if (milliseconds <= 0)
        return;
    // Nothing signals the condition: this is a plain timed sleep that ignores spurious wake-ups.
    std::unique_lock<std::mutex> lock(waitMutex_);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    waitCondition_.wait_until(lock, until, [until] { return std::chrono::steady_clock::now() >= until; });
}

}  // namespace OSS
}  // namespace CloudStore
