/*
 * Tests the curl handle pool behind CurlHttpClient by swapping in the function that makes handles.
 * A maker that always yields null must fail the transfer at once instead of waiting. Transfers
 * made one after another reuse the handles already counted. A pool that cannot make a replacement
 * hands back the handle it was given. Each fixture test starts the storage library in SetUp and
 * stops it in TearDown.
 */
#include <atomic>
#include <memory>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include "CurlHttpClient.h"
#include "StorageLibrary.h"

using namespace CloudStore::OSS;

namespace {

// A port on which nothing listens: every transfer fails at once with "could not connect".
std::shared_ptr<HttpRequest> RefusedRequest()
{
    auto request = std::make_shared<HttpRequest>(Method::Get);
    request->SetUrl(UrlParts::Parse("http://127.0.0.1:1/bvpublish/k"));
    return request;
}

class HandlePool : public ::testing::Test {
protected:
    void SetUp() override { StartStorageLibrary(); }
    void TearDown() override { StopStorageLibrary(); }
};

}  // namespace

TEST_F(HandlePool, NoHandleAtAllFailsTheTransferInsteadOfWaiting)
{
    // The maker returns null on every call, so the pool never gets a handle. The transfer must
    // fail with CURLE_FAILED_INIT, offset by CURL_STATUS_BASE, and still carry a body.
    // CreatedCount stays 0 because a null handle is not counted.
    CurlHttpClient client(ClientConfig(), [] { return static_cast<CURL*>(nullptr); });
    const auto response = client.Transfer(RefusedRequest());
    EXPECT_EQ(response->StatusCode(), CURL_STATUS_BASE + CURLE_FAILED_INIT);
    EXPECT_NE(response->StatusMessage().find(curl_easy_strerror(CURLE_FAILED_INIT)), std::string::npos);
    ASSERT_NE(response->Body(), nullptr);
    EXPECT_EQ(client.Pool().CreatedCount(), 0u);
}

TEST_F(HandlePool, SequentialTransfersUseTheFirstTwoHandles)
{
    std::atomic<int> made{0};
    // The counter counts every call to the maker, including the replacements made after failed
    // transfers, not only the handles the pool reports.
    CurlHttpClient client(ClientConfig(), [&made] {
        ++made;
        return curl_easy_init();
    });
    for (int i = 0; i < 3; ++i) {
        const auto response = client.Transfer(RefusedRequest());
        EXPECT_EQ(response->StatusCode(), CURL_STATUS_BASE + CURLE_COULDNT_CONNECT);
        EXPECT_EQ(response->StatusMessage().rfind("Couldn't connect to server.", 0), 0u) << response->StatusMessage();
    }
    // The pool reports only two handles created although the maker runs five times, because the
    // replacements swapped in after failures are not added to CreatedCount.
    EXPECT_EQ(client.Pool().CreatedCount(), 2u);
    // Each failed transfer swapped its handle for a fresh one.
    EXPECT_EQ(made.load(), 2 + 3);
}

TEST_F(HandlePool, GrowthStopsAtTheFirstHandleThatCannotBeMade)
{
    int left = 1;
    // The numbers match the ClientConfig defaults for maxConnections, stallTimeoutMs and
    // connectTimeoutMs. The maker succeeds once: the first call moves left from 1 to 0, and every
    // later call sees 0 and returns null.
    CurlHandlePool pool(16, 10000, 5000, [&left]() -> CURL* { return left-- > 0 ? curl_easy_init() : nullptr; });
    CURL* handle = pool.Acquire();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(pool.CreatedCount(), 1u);
    // Releasing with false returns the handle unchanged, so the next Acquire gives back the same
    // pointer.
    pool.Release(handle, false);
    EXPECT_EQ(pool.Acquire(), handle);
    pool.Release(handle, true);  // no fresh handle can be made: the old one is kept
    EXPECT_EQ(pool.Acquire(), handle);
    pool.Release(handle, false);
}
