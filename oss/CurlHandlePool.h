#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

typedef void CURL;

namespace CloudStore {
namespace OSS {

// Idle libcurl easy handles, reused last-in first-out so kept-alive connections
// are picked up again; grows 2, 6, 16... up to its maximum on demand.
class CurlHandlePool {
public:
    using HandleFactory = std::function<CURL*()>;

    CurlHandlePool(std::uint32_t maxHandles, std::int32_t stallTimeoutMs, std::int32_t connectTimeoutMs,
                   HandleFactory factory = nullptr);
    ~CurlHandlePool();
    CurlHandlePool(const CurlHandlePool&) = delete;
    CurlHandlePool& operator=(const CurlHandlePool&) = delete;

    // Null when no handle exists and none can be made, or when shutting down.
    CURL* Acquire();
    // A handle whose transfer failed is replaced by a fresh one where possible.
    void Release(CURL* handle, bool transferFailed);
    void ShutDown();

    std::uint32_t CreatedCount() const;

private:
    void Grow();
    void ApplyDefaults(CURL* handle) const;

    std::vector<CURL*> idle_;
    mutable std::mutex mutex_;
    std::condition_variable available_;
    bool shuttingDown_ = false;
    std::uint32_t maxHandles_;
    std::int32_t stallTimeoutMs_;
    std::int32_t connectTimeoutMs_;
    std::uint32_t created_ = 0;
    std::mutex growthMutex_;
    HandleFactory factory_;
};

}  // namespace OSS
}  // namespace CloudStore
