/*
 * Keeps libcurl easy handles for reuse. Acquire takes the most recently released idle handle. When
 * none is idle it grows the pool under a separate growth lock, or waits until Release returns a
 * handle. ShutDown wakes all waiters with null. Each idle handle carries the default options,
 * which are reapplied after every reset.
 */
#include "CurlHandlePool.h"

#include <algorithm>

#include <curl/curl.h>

namespace CloudStore {
namespace OSS {

namespace {
constexpr long RECEIVE_BUFFER_BYTES = 256L * 1024;
}

CurlHandlePool::CurlHandlePool(std::uint32_t maxHandles, std::int32_t stallTimeoutMs,
                               std::int32_t connectTimeoutMs, HandleFactory factory)
    : maxHandles_(maxHandles),
      stallTimeoutMs_(stallTimeoutMs),
      connectTimeoutMs_(connectTimeoutMs),
      factory_(factory ? std::move(factory) : HandleFactory([] { return curl_easy_init(); }))
{
}

CurlHandlePool::~CurlHandlePool()
{
    // Waiters are woken first so none keeps blocking; only idle handles are freed here.
    ShutDown();
    std::lock_guard<std::mutex> lock(mutex_);
    for (CURL* handle : idle_)
        curl_easy_cleanup(handle);
    idle_.clear();
}

void CurlHandlePool::ShutDown()
{
    std::lock_guard<std::mutex> lock(mutex_);
    shuttingDown_ = true;
    available_.notify_all();
}

std::uint32_t CurlHandlePool::CreatedCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return created_;
}

void CurlHandlePool::ApplyDefaults(CURL* handle) const
{
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_TCP_NODELAY, 1L);
    curl_easy_setopt(handle, CURLOPT_NETRC, 0L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, 0L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeoutMs_));
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // The division truncates: 10000 ms gives 10 seconds and 1500 ms gives 1.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(stallTimeoutMs_ / 1000));
    // Verification is off by default; Transfer turns it on per request when the config asks for
    // it.
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 0L);
    // Larger reads than libcurl's 16 KiB default: far fewer socket calls and callbacks per object.
    curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, RECEIVE_BUFFER_BYTES);
}

void CurlHandlePool::Grow()
{
    // growthMutex_ lets only one acquirer create handles at a time while mutex_ stays free for
    // Acquire and Release.
    std::lock_guard<std::mutex> growthLock(growthMutex_);
    std::uint32_t created;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Another acquirer may have grown the pool while this one waited for the growth lock.
        if (!idle_.empty() || shuttingDown_)
            return;
        created = created_;
    }
    if (created >= maxHandles_)
        return;
    // Doubles the count, at least 2, capped by what the maximum leaves. With a maximum of 16,
    // created goes 0, 2, 6, 16; the last step adds 10 instead of 12.
    const std::uint32_t wanted = std::min(2 * std::max(created, 1u), maxHandles_ - created);
    for (std::uint32_t i = 0; i < wanted; ++i) {
        CURL* handle = factory_();
        // A failed factory call stops growth; the handles made so far stay.
        if (handle == nullptr)
            break;
        ApplyDefaults(handle);
        std::lock_guard<std::mutex> lock(mutex_);
        idle_.push_back(handle);
        ++created_;
        available_.notify_one();
    }
}

CURL* CurlHandlePool::Acquire()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (shuttingDown_)
            return nullptr;
        if (!idle_.empty()) {
            CURL* handle = idle_.back();
            idle_.pop_back();
            return handle;
        }
    }
    Grow();
    std::unique_lock<std::mutex> lock(mutex_);
    // With no handle in existence nothing will ever be released: fail instead of waiting forever.
    if (idle_.empty() && created_ == 0)
        return nullptr;
    available_.wait(lock, [this] { return !idle_.empty() || shuttingDown_; });
    // A shutdown during the wait returns null even if a handle became idle.
    if (shuttingDown_ || idle_.empty())
        return nullptr;
    CURL* handle = idle_.back();
    idle_.pop_back();
    return handle;
}

void CurlHandlePool::Release(CURL* handle, bool transferFailed)
{
    if (handle == nullptr)
        return;
    // The reset clears every option, including the pointers into the finished transfer's stack
    // context, so the defaults are applied again below.
    curl_easy_reset(handle);
    if (transferFailed) {
        // A failed transfer may leave a broken connection in the handle's cache.
        if (CURL* fresh = factory_()) {
            curl_easy_cleanup(handle);
            handle = fresh;
        }
    }
    ApplyDefaults(handle);
    std::lock_guard<std::mutex> lock(mutex_);
    idle_.push_back(handle);
    available_.notify_one();
}

}  // namespace OSS
}  // namespace CloudStore
