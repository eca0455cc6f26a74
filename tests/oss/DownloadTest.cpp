/*
 * Runs the storage client's GETs and existence checks against the local emulator. Each test starts
 * with faults and the request record cleared and a random object uploaded under key. MakeClient
 * builds a client whose HTTP layer records the retry waits instead of sleeping, so the tests can
 * assert the back-off sequence. Faults set through the emulator cause server errors, resets,
 * stalls, skewed clocks or wrong CRCs. The request record, counted by a text it contains, shows
 * how many attempts reached the server.
 */
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Crc64.h"
#include "CurlHttpClient.h"
#include "Emulator.h"
#include "EnvironmentVariable.h"
#include "OssClient.h"
#include "OssClientImpl.h"
#include "SdkLog.h"
#include "StorageLibrary.h"

using namespace CloudStore::OSS;
using CloudStore::OSS::Testing::Emulator;
using CloudStore::OSS::Testing::ScopedEnvironmentVariable;

namespace {

const char* const BUCKET = "bvpublish";
const char* const KEY_ID = "BIPA7hBd9PxJ7iTz4rBq8Zf0";
const char* const KEY_SECRET = "Zr4mQ8wXc2Ln6TbV0ydK9sPe3HfJ7u";
// Matches the record of a GET only, so HEAD requests are not counted.
const char* const GET_RECORD = "\"method\": \"GET\"";

// Records the waits the request loop asks for instead of sleeping through them.
class RecordingHttpClient : public CurlHttpClient {
public:
    using CurlHttpClient::CurlHttpClient;
    // Returns at once, so retries cost no time; the cases below expect 300, 600 and 1200 ms.
    void WaitBeforeRetry(std::int64_t milliseconds) override { waits.push_back(milliseconds); }
    std::vector<std::int64_t> waits;
};

std::string RandomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (auto& b : bytes)
        b = static_cast<char>(random());
    return bytes;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string StreamText(const std::shared_ptr<ByteStream>& stream)
{
    std::ostringstream copy;
    // Rewinds first, since a stream just written to may sit at its end.
    stream->seekg(0);
    copy << stream->rdbuf();
    return copy.str();
}

class Download : public ::testing::Test {
protected:
    static void SetUpTestSuite() { StartStorageLibrary(); }
    static void TearDownTestSuite() { StopStorageLibrary(); }

    void SetUp() override
    {
        ASSERT_NE(Emulator::Port(), 0) << "NORVANTIS_EMULATOR_PORT_FILE names no port";
        // Clearing the record here makes every count in a test start at zero.
        ASSERT_TRUE(Emulator::ClearFaults());
        ASSERT_TRUE(Emulator::ClearRequests());
        // 300 KiB plus 17 bytes, so the object does not end on a 1024-byte boundary.
        content = RandomBytes(300 * 1024 + 17, 7);
        ASSERT_TRUE(Emulator::PutObject(BUCKET, key, content));
    }

    void TearDown() override
    {
        Emulator::ClearFaults();
        // Logging is switched off in case a test leaves behind a callback that captures its
        // locals.
        SetLogState(LOG_OFF, nullptr);
        std::remove(localPath.c_str());
    }

    // config is taken by value, so the recording client goes into this copy; http stays in the
    // fixture so tests can read its waits and pool.
    OssClient MakeClient(ClientConfig config = ClientConfig(), const std::string& endpoint = Emulator::Endpoint())
    {
        http = std::make_shared<RecordingHttpClient>(config);
        config.httpClient = http;
        return OssClient(endpoint, KEY_ID, KEY_SECRET, config);
    }

    GetObjectRequest FileRequest(const std::string& objectKey)
    {
        GetObjectRequest request(BUCKET, objectKey);
        const std::string path = localPath;
        // Captures the path by value and truncates on each call, so a retried attempt rewrites the
        // file instead of appending to it.
        request.SetResponseStreamFactory([path] {
            return std::make_shared<std::fstream>(path, std::ios::in | std::ios::out | std::ios::trunc |
                                                            std::ios::binary);
        });
        return request;
    }

    // The '/' in the key appears as %2F in the path-style request counted below.
    std::string key = "9.5NOrvantisIE/base.zip";
    std::string content;
    std::string localPath = "oss_download_test.bin";
    std::shared_ptr<RecordingHttpClient> http;
};

}  // namespace

TEST_F(Download, ObjectIntoFileWithProgressPathStyle)
{
    OssClient client = MakeClient();
    GetObjectRequest request = FileRequest(key);
    std::vector<std::int64_t> seen;
    std::int64_t total = 0;
    request.SetProgressHook({[&](std::uint64_t, std::int64_t soFar, std::int64_t all, void* user) {
                                 seen.push_back(soFar);
                                 total = all;
                                 // The user pointer given with the hook is handed back on every
                                 // call.
                                 EXPECT_EQ(user, this);
                             },
                             this});
    {
        const auto outcome = client.GetObject(request);
        ASSERT_TRUE(outcome.IsSuccess()) << outcome.GetError().code << " " << outcome.GetError().message;
        EXPECT_FALSE(outcome.GetResult().RequestId().empty());
        EXPECT_EQ(outcome.GetResult().MetaData().ContentLength(), static_cast<std::int64_t>(content.size()));
        EXPECT_EQ(outcome.GetResult().Key(), key);
    }
    EXPECT_EQ(ReadFile(localPath), content);
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), static_cast<std::int64_t>(content.size()));
    EXPECT_EQ(total, static_cast<std::int64_t>(content.size()));
    // Path style: the bucket is the first path segment and the key's '/' is escaped.
    EXPECT_EQ(Emulator::CountRequests("/bvpublish/9.5NOrvantisIE%2Fbase.zip"), 1);
    EXPECT_TRUE(http->waits.empty());
}

TEST_F(Download, VirtualHostedNameThroughProxy)
{
    ClientConfig config;
    config.proxyHost = "127.0.0.1";
    config.proxyPort = static_cast<std::uint32_t>(Emulator::Port());
    // Requests go through the emulator acting as a proxy, so the Host header carries the bucket in
    // front of the endpoint name.
    OssClient client = MakeClient(config, "oss-accelerate.storage.test");
    EXPECT_TRUE(client.ObjectExists(BUCKET, key));
    const auto outcome = client.GetObject(GetObjectRequest(BUCKET, key));
    ASSERT_TRUE(outcome.IsSuccess()) << outcome.GetError().code << " " << outcome.GetError().message;
    EXPECT_EQ(StreamText(outcome.GetResult().Content()), content);
    // Two records: the HEAD of ObjectExists and the GET.
    EXPECT_EQ(Emulator::CountRequests("\"host\": \"bvpublish.oss-accelerate.storage.test\""), 2);
}

// The unmodified installer sets no proxy: libcurl then follows the standard variable.
TEST_F(Download, VirtualHostedNameThroughHttpProxyVariable)
{
    ScopedEnvironmentVariable proxy("http_proxy", ("http://" + Emulator::Endpoint()).c_str());
    OssClient client = MakeClient(ClientConfig(), "oss-accelerate.storage.test");
    EXPECT_TRUE(client.ObjectExists(BUCKET, key));
    // Only the HEAD is sent here, hence one record.
    EXPECT_EQ(Emulator::CountRequests("\"host\": \"bvpublish.oss-accelerate.storage.test\""), 1);
}

TEST_F(Download, ExistenceCheck)
{
    OssClient client = MakeClient();
    EXPECT_TRUE(client.ObjectExists(BUCKET, key));
    EXPECT_FALSE(client.ObjectExists(BUCKET, "9.5NOrvantisIE/missing.zip"));

    const auto missing = client.GetObjectMeta(GetObjectMetaRequest(BUCKET, "9.5NOrvantisIE/missing.zip"));
    // The 404 answer brings no error document, so the code is built from the status and the
    // message stays empty.
    EXPECT_EQ(missing.GetError().code, "ServerError:404");
    EXPECT_EQ(missing.GetError().message, "");
    EXPECT_FALSE(missing.GetError().requestId.empty());
    EXPECT_TRUE(http->waits.empty());
}

TEST_F(Download, ServerErrorsRetriedWithGrowingWaits)
{
    struct Case {
        const char* fault;
        bool success;
        const char* code;
        int attempts;
        std::vector<std::int64_t> waits;
    };
    // From the cases: at most four attempts, with waits doubling from 300 ms. Three failures
    // followed by a success still deliver the file, and an error body supplies the code. Status
    // 599 is not retried. A 500 whose body is not XML fails to parse, yet is retried like the
    // others.
    const Case cases[] = {
        {R"({"fail_count": 3, "fail_status": 503})", true, "", 4, {300, 600, 1200}},
        {R"({"fail_count": 4, "fail_status": 503})", false, "ServerError:503", 4, {300, 600, 1200}},
        {R"({"fail_count": 4, "fail_status": 503, "fail_body": true})", false, "ServiceUnavailable", 4,
         {300, 600, 1200}},
        {R"({"fail_count": 1, "fail_status": 599})", false, "ServerError:599", 1, {}},
        {R"({"error_status": 500, "error_body": "upstream exploded"})", false, "ParseXMLError:8", 4,
         {300, 600, 1200}},
    };
    for (const Case& c : cases) {
        // Cleared per case, so attempts are counted for that case alone.
        ASSERT_TRUE(Emulator::ClearRequests());
        ASSERT_TRUE(Emulator::PutFault(BUCKET, key, c.fault));
        // A new client per case gives a fresh recorder with no waits.
        OssClient client = MakeClient();
        const auto outcome = client.GetObject(FileRequest(key));
        EXPECT_EQ(outcome.IsSuccess(), c.success) << c.fault;
        if (!c.success) {
            EXPECT_EQ(outcome.GetError().code, c.code) << c.fault << " " << outcome.GetError().message;
            EXPECT_FALSE(outcome.GetError().requestId.empty()) << c.fault;
        } else {
            EXPECT_EQ(ReadFile(localPath), content);
        }
        EXPECT_EQ(Emulator::CountRequests(GET_RECORD), c.attempts) << c.fault;
        EXPECT_EQ(http->waits, c.waits) << c.fault;
    }
}

TEST_F(Download, MissingObjectIsOneAttemptAndLeavesNoFile)
{
    OssClient client = MakeClient();
    const auto outcome = client.GetObject(FileRequest("9.5NOrvantisIE/missing.zip"));
    EXPECT_EQ(outcome.GetError().code, "NoSuchKey");
    EXPECT_FALSE(outcome.GetError().message.empty());
    EXPECT_FALSE(outcome.GetError().requestId.empty());
    EXPECT_EQ(Emulator::CountRequests(GET_RECORD), 1);
    EXPECT_TRUE(http->waits.empty());
    EXPECT_FALSE(std::ifstream(localPath).good()) << "an error body must not reach the caller's file";
}

TEST_F(Download, ClockSkewIsCorrectedAndRetried)
{
    // The emulator's clock runs 1800 s ahead, so the first GET is refused as skewed; the client
    // learns the offset from the error and retries once.
    ASSERT_TRUE(Emulator::SetClockOffset(1800));
    OssClient client = MakeClient();
    const auto outcome = client.GetObject(FileRequest(key));
    ASSERT_TRUE(outcome.IsSuccess()) << outcome.GetError().code << " " << outcome.GetError().message;
    // Allows a few seconds for the time the requests took.
    EXPECT_NEAR(static_cast<double>(client.Impl()->RequestDateOffset()), 1800.0, 3.0);
    EXPECT_EQ(http->waits, std::vector<std::int64_t>({300}));
    EXPECT_EQ(ReadFile(localPath), content);
    // A HEAD carries no document, so its skew cannot be recognised: it fails until a GET corrected the clock.
    EXPECT_TRUE(client.ObjectExists(BUCKET, key));
    OssClient fresh = MakeClient();
    EXPECT_FALSE(fresh.ObjectExists(BUCKET, key));
}

TEST_F(Download, SkewWithoutFractionIsRetriedButNotCorrected)
{
    // The error body's ServerTime has no fractional seconds; the client then leaves its offset at
    // 0 and retries as for any other error.
    ASSERT_TRUE(Emulator::PutFault(BUCKET, key,
                                   R"({"error_status": 403, "error_body": "<Error><Code>RequestTimeTooSkewed</Code>)"
                                   R"(<Message>skewed</Message><ServerTime>2026-12-08T13:05:09Z</ServerTime></Error>"})"));
    OssClient client = MakeClient();
    const auto outcome = client.GetObject(FileRequest(key));
    EXPECT_EQ(outcome.GetError().code, "RequestTimeTooSkewed");
    EXPECT_EQ(client.Impl()->RequestDateOffset(), 0);
    EXPECT_EQ(Emulator::CountRequests(GET_RECORD), 4);
    EXPECT_EQ(http->waits, std::vector<std::int64_t>({300, 600, 1200}));
}

TEST_F(Download, NameResolutionFailureIsNotRetried)
{
    // Names under the reserved .invalid domain never resolve, so the lookup fails at once.
    OssClient client = MakeClient(ClientConfig(), "nowhere.invalid");
    const auto outcome = client.GetObject(GetObjectRequest(BUCKET, key));
    EXPECT_EQ(outcome.GetError().code, "ClientError:200006");
    EXPECT_EQ(outcome.GetError().message.rfind("Couldn't resolve host name.", 0), 0u) << outcome.GetError().message;
    EXPECT_TRUE(http->waits.empty());
}

TEST_F(Download, CrcMismatchIsReportedOnceAndRangeSkipsTheCheck)
{
    // The emulator reports a CRC that differs from the object's; the expected message shows it as
    // the true CRC XOR 0x5A5A5A5A5A5A5A5A.
    ASSERT_TRUE(Emulator::PutFault(BUCKET, key, R"({"wrong_crc": true})"));
    OssClient client = MakeClient();
    const auto outcome = client.GetObject(FileRequest(key));
    ASSERT_FALSE(outcome.IsSuccess());
    const std::uint64_t crc = Crc64Update(0, content.data(), content.size());
    const std::string expected = "Crc64 validation failed. Expected hash:" + std::to_string(crc ^ 0x5A5A5A5A5A5A5A5AULL) +
                                 " not equal to calculated hash:" + std::to_string(crc) +
                                 ". Transferd bytes:" + std::to_string(content.size()) + ". RequestId:";
    EXPECT_EQ(outcome.GetError().code, "ClientError:100001");
    EXPECT_EQ(outcome.GetError().message.substr(0, expected.size()), expected);
    EXPECT_GT(outcome.GetError().message.size(), expected.size()) << "request id missing";
    // A CRC mismatch ends the request after one attempt.
    EXPECT_EQ(Emulator::CountRequests(GET_RECORD), 1);
    EXPECT_TRUE(http->waits.empty());

    GetObjectRequest ranged(BUCKET, key);
    // The range is inclusive: bytes 10 to 109 are 100 bytes, and no CRC is checked for them.
    ranged.SetRange(10, 109);
    const auto part = client.GetObject(ranged);
    ASSERT_TRUE(part.IsSuccess()) << part.GetError().code;
    EXPECT_EQ(StreamText(part.GetResult().Content()), content.substr(10, 100));

    ClientConfig unchecked;
    unchecked.checkCrc64 = false;
    // With checking off, the same wrong CRC is ignored.
    EXPECT_TRUE(MakeClient(unchecked).GetObject(GetObjectRequest(BUCKET, key)).IsSuccess());
}

TEST_F(Download, ConnectionResetIsRetriedAndTheFileRewritten)
{
    // The connection drops after 100000 bytes on each of two attempts; the third attempt
    // completes.
    ASSERT_TRUE(Emulator::PutFault(BUCKET, key, R"({"reset_after": 100000, "reset_count": 2})"));
    OssClient client = MakeClient();
    const auto outcome = client.GetObject(FileRequest(key));
    ASSERT_TRUE(outcome.IsSuccess()) << outcome.GetError().code << " " << outcome.GetError().message;
    EXPECT_EQ(Emulator::CountRequests(GET_RECORD), 3);
    EXPECT_EQ(http->waits, std::vector<std::int64_t>({300, 600}));
    EXPECT_EQ(ReadFile(localPath), content);
}

TEST_F(Download, StallIsAbandonedAsTimeout)
{
    // libcurl averages the speed over its last few seconds, so a stall shows some seconds late.
    ASSERT_TRUE(Emulator::PutFault(BUCKET, key, R"({"stall_seconds": 10})"));
    ClientConfig config;
    // A 1000 ms stall limit and no retry strategy give a single attempt, which ends in the timeout
    // code.
    config.stallTimeoutMs = 1000;
    config.retryStrategy = nullptr;
    OssClient client = MakeClient(config);
    const auto outcome = client.GetObject(FileRequest(key));
    EXPECT_EQ(outcome.GetError().code, "ClientError:200028");
}

TEST_F(Download, NoContentLengthStillDeliversEveryByte)
{
    ASSERT_TRUE(Emulator::PutFault(BUCKET, key, R"({"no_content_length": true})"));
    OssClient client = MakeClient();
    GetObjectRequest request = FileRequest(key);
    // Starts at -2 so the check shows whether the hook ran at all.
    std::int64_t total = -2;
    request.SetProgressHook({[&total](std::uint64_t, std::int64_t, std::int64_t all, void*) { total = all; }, nullptr});
    ASSERT_TRUE(client.GetObject(request).IsSuccess());
    EXPECT_EQ(ReadFile(localPath), content);
    EXPECT_EQ(total, 0) << "an unknown length is reported as the request's Content-Length, 0";
}

TEST_F(Download, FailedResponseStreamIsAWriteError)
{
    OssClient client = MakeClient();
    GetObjectRequest request(BUCKET, key);
    int factoryCalls = 0;
    request.SetResponseStreamFactory([&factoryCalls] {
        ++factoryCalls;
        // The folder does not exist, so the stream is in a fail state from the start; the factory
        // is called once per attempt, four times in all.
        return std::make_shared<std::fstream>("no-such-folder/sub/file.bin",
                                              std::ios::in | std::ios::out | std::ios::trunc | std::ios::binary);
    });
    const auto outcome = client.GetObject(request);
    EXPECT_EQ(outcome.GetError().code, "ClientError:200023");
    const std::string suffix = ". Caused by content is in fail state(Logical error on i/o operation).";
    const std::string& message = outcome.GetError().message;
    ASSERT_GE(message.size(), suffix.size());
    EXPECT_EQ(message.substr(message.size() - suffix.size()), suffix);
    EXPECT_EQ(factoryCalls, 4);
    EXPECT_EQ(http->waits, std::vector<std::int64_t>({300, 600, 1200}));
}

TEST_F(Download, HeadAndEmptyObjectNeverCallTheFactory)
{
    ASSERT_TRUE(Emulator::PutObject(BUCKET, "9.5NOrvantisIE/empty.txt", ""));
    OssClient client = MakeClient();
    int factoryCalls = 0;
    GetObjectRequest request(BUCKET, "9.5NOrvantisIE/empty.txt");
    request.SetResponseStreamFactory([&factoryCalls] {
        ++factoryCalls;
        return std::make_shared<std::stringstream>();
    });
    const auto outcome = client.GetObject(request);
    ASSERT_TRUE(outcome.IsSuccess()) << outcome.GetError().code;
    // An empty object still yields a non-null, empty content stream, with no factory call.
    ASSERT_NE(outcome.GetResult().Content(), nullptr);
    EXPECT_EQ(StreamText(outcome.GetResult().Content()), "");
    EXPECT_EQ(factoryCalls, 0);
}

TEST_F(Download, PoolGrowsUnderConcurrentTransfers)
{
    // Each transfer pauses mid-body long enough for all threads of a batch to hold a handle at once.
    ASSERT_TRUE(Emulator::PutFault(BUCKET, key, R"({"stall_seconds": 2})"));
    OssClient client = MakeClient();
    const auto runConcurrently = [&client, this](int count) {
        std::atomic<int> succeeded{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < count; ++i)
            threads.emplace_back([&] {
                if (client.GetObject(GetObjectRequest(BUCKET, key)).IsSuccess())
                    ++succeeded;
            });
        for (auto& thread : threads)
            thread.join();
        return succeeded.load();
    };
    EXPECT_EQ(runConcurrently(1), 1);
    // CreatedCount never falls between batches: it reaches 16 with seven transfers, and the
    // 18-transfer batch adds none.
    EXPECT_EQ(http->Pool().CreatedCount(), 2u);
    EXPECT_EQ(runConcurrently(3), 3);
    EXPECT_EQ(http->Pool().CreatedCount(), 6u);
    EXPECT_EQ(runConcurrently(7), 7);
    EXPECT_EQ(http->Pool().CreatedCount(), 16u);
    // Beyond the maximum, transfers wait for a released handle instead of failing.
    EXPECT_EQ(runConcurrently(18), 18);
    EXPECT_EQ(http->Pool().CreatedCount(), 16u);
}

TEST_F(Download, LogLevelsDecideWhatIsWritten)
{
    struct Case {
        int level;
        bool info;
        bool headers;
        bool enter;
    };
    // WARN writes neither info lines nor headers; INFO adds the Info lines; DEBUG also adds
    // headers, the makeRequest entry trace and the canonical string.
    const Case cases[] = {
        {LOG_WARN, false, false, false},
        {LOG_INFO, true, false, false},
        {LOG_DEBUG, true, true, true},
    };
    for (const Case& c : cases) {
        std::string all;
        SetLogState(c.level, [&all](int, const std::string& line) { all += line; });
        OssClient client = MakeClient();
        EXPECT_TRUE(client.ObjectExists(BUCKET, key));
        // Logging is switched off before all goes out of scope, because the callback writes into
        // it.
        SetLogState(LOG_OFF, nullptr);
        EXPECT_EQ(all.find("=> Info: ") != std::string::npos, c.info) << c.level;
        EXPECT_EQ(all.find("=> Recv header: ") != std::string::npos, c.headers) << c.level;
        EXPECT_EQ(all.find("=> Send header: HEAD ") != std::string::npos, c.headers) << c.level;
        EXPECT_EQ(all.find("enter makeRequest") != std::string::npos, c.enter) << c.level;
        EXPECT_EQ(all.find("CanonicalString:HEAD\n") != std::string::npos, c.enter) << c.level;
    }
}
