/*
 * Unit tests for error handling in the storage client: turning ServiceError and HttpResponse
 * values into StorageError, parsing ISO 8601 timestamps, the default retry decisions and back-off,
 * and the request loop of OssClientImpl. The loop tests run against FakeHttpClient with a pinned
 * clock, so the Date header and the offset learned from a RequestTimeTooSkewed reply can be
 * checked exactly.
 */
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "ErrorParsing.h"
#include "FakeHttpClient.h"
#include "OssClientImpl.h"
#include "RequestBuilding.h"
#include "RetryStrategy.h"

using namespace CloudStore::OSS;
using CloudStore::OSS::Testing::FakeHttpClient;

namespace {

// The code follows the status: 300 to 599 and 203 give ServerError:<status>, anything else gives
// ClientError:<status>. So 404 becomes ServerError:404 and 200028 becomes ClientError:200028. The
// request id header is set only when one is given.
ServiceError Error(int status, const std::string& message, const std::string& requestIdHeader = "")
{
    ServiceError error;
    error.status = status;
    error.code = (status >= 300 && status <= 599) || status == 203 ? "ServerError:" + std::to_string(status)
                                                                   : "ClientError:" + std::to_string(status);
    error.message = message;
    if (!requestIdHeader.empty())
        error.headers["x-oss-request-id"] = requestIdHeader;
    return error;
}

}  // namespace

TEST(StorageErrors, FromStatusAndBody)
{
    struct Case {
        ServiceError error;
        const char* code;
        const char* message;
        const char* requestId;
        const char* hostId;
    };
    // RequestId in the XML document wins over the header (DOC-ID, not HEADER-ID), and the header
    // is the fallback. An empty body keeps the status-based code, an unparsable body yields
    // ParseXMLError:8, a wrong root yields ParseXMLError quoting the content, and client statuses
    // keep their message unchanged.
    const Case cases[] = {
        {Error(404,
               "<?xml version=\"1.0\"?><Error><Code>NoSuchKey</Code><Message>The specified key does not exist."
               "</Message><RequestId>DOC-ID</RequestId><HostId>h.test</HostId></Error>",
               "HEADER-ID"),
         "NoSuchKey", "The specified key does not exist.", "DOC-ID", "h.test"},
        {Error(403, "<Error><Code>AccessDenied</Code></Error>", "HEADER-ID"), "AccessDenied", "", "HEADER-ID", ""},
        {Error(404, "", "HEADER-ID"), "ServerError:404", "", "HEADER-ID", ""},
        {Error(502, "Bad gateway from proxy"), "ParseXMLError:8", "XML_ERROR_PARSING_TEXT", "", ""},
        {Error(500, "<Other><Code>X</Code></Other>"), "ParseXMLError",
         "Xml format invalid, root node name is not Error. the content is:\n<Other><Code>X</Code></Other>", "", ""},
        {Error(200028, "Timeout was reached.x"), "ClientError:200028", "Timeout was reached.x", "", ""},
        {Error(100001, "Crc64 validation failed."), "ClientError:100001", "Crc64 validation failed.", "", ""},
    };
    for (const Case& c : cases) {
        const StorageError e = MakeStorageError(c.error);
        EXPECT_EQ(e.code, c.code) << c.error.message;
        EXPECT_EQ(e.message, c.message) << c.error.message;
        EXPECT_EQ(e.requestId, c.requestId) << c.error.message;
        EXPECT_EQ(e.hostId, c.hostId) << c.error.message;
    }
}

TEST(StorageErrors, ServiceErrorFromResponse)
{
    // A null response is reported as a fixed NullptrError.
    EXPECT_EQ(MakeServiceError(nullptr).code, "NullptrError");
    EXPECT_EQ(MakeServiceError(nullptr).message, "HttpResponse is nullptr, should not be here.");

    auto request = std::make_shared<HttpRequest>();
    HttpResponse server(request);
    server.SetStatusCode(503);
    // For a server status the body becomes the message and the status message is dropped.
    server.SetStatusMessage("ignored");
    server.SetHeader("x-oss-request-id", "R");
    server.SetBody(std::make_shared<std::stringstream>("<Error/>"));
    const ServiceError fromServer = MakeServiceError(&server);
    EXPECT_EQ(fromServer.status, 503);
    EXPECT_EQ(fromServer.code, "ServerError:503");
    EXPECT_EQ(fromServer.message, "<Error/>");
    // The lookup uses a different case than SetHeader, so the header map must compare names
    // case-insensitively.
    EXPECT_EQ(fromServer.headers.at("X-OSS-REQUEST-ID"), "R");

    HttpResponse transport(request);
    // With no body set, this transport status takes its message from the status message.
    transport.SetStatusCode(200007);
    transport.SetStatusMessage("Couldn't connect to server.refused");
    const ServiceError fromTransport = MakeServiceError(&transport);
    EXPECT_EQ(fromTransport.code, "ClientError:200007");
    EXPECT_EQ(fromTransport.message, "Couldn't connect to server.refused");
}

TEST(StorageErrors, ParseIso8601Utc)
{
    EXPECT_EQ(ParseIso8601Utc("2026-12-08T13:05:09.000Z"), 1796735109);
    // The fraction is required but dropped, so .5Z truncates to 0. Times before 1970 and month 13
    // give -1.
    EXPECT_EQ(ParseIso8601Utc("1970-01-01T00:00:00.5Z"), 0);
    EXPECT_EQ(ParseIso8601Utc("2026-12-08T13:05:09Z"), -1);  // no fraction: six numbers only
    EXPECT_EQ(ParseIso8601Utc(""), -1);
    EXPECT_EQ(ParseIso8601Utc("1969-12-31T23:59:59.000Z"), -1);
    EXPECT_EQ(ParseIso8601Utc("2026-13-08T13:05:09.000Z"), -1);
}

TEST(RetryStrategy, DefaultDecisionsAndDelays)
{
    const DefaultRetryStrategy strategy;
    struct Case {
        int status;
        const char* message;
        bool retried;
    };
    // Only 500 to 598, a 403 whose body names RequestTimeTooSkewed, and the listed 2000xx statuses
    // other than 200006 and 200002 are retried. 599, other 4xx, 100001 and 200 are not.
    const Case cases[] = {
        {500, "", true},     {503, "", true},     {598, "", true},      {599, "", false},
        {404, "", false},    {403, "", false},    {403, "<Error><Code>RequestTimeTooSkewed</Code></Error>", true},
        {200007, "", true},  {200018, "", true},  {200023, "", true},   {200028, "", true},
        {200052, "", true},  {200055, "", true},  {200056, "", true},   {200006, "", false},
        {200002, "", false}, {100001, "", false}, {200, "", false},
    };
    for (const Case& c : cases) {
        const ServiceError error = Error(c.status, c.message);
        EXPECT_EQ(strategy.RetryAllowed(error, 0), c.retried) << c.status;
        EXPECT_EQ(strategy.RetryAllowed(error, 2), c.retried) << c.status;
        // Attempt index 3 is refused for every status, so the default allows three retries after
        // the first try.
        EXPECT_FALSE(strategy.RetryAllowed(error, 3)) << c.status;
    }
    // The delay doubles from 300 ms per attempt: 300, 600, 1200.
    EXPECT_EQ(strategy.RetryDelayMs(Error(503, ""), 0), 300);
    EXPECT_EQ(strategy.RetryDelayMs(Error(503, ""), 1), 600);
    EXPECT_EQ(strategy.RetryDelayMs(Error(503, ""), 2), 1200);
    // A strategy allowing many retries never overflows into a negative or tiny wait.
    const DefaultRetryStrategy patient(300, 100);
    // If the delay keeps doubling from 300 ms, attempt 23 gives 300 × 2^23 = 2,516,582,400, past
    // INT32_MAX, so it must be clamped; attempt 40 checks that larger shifts stay clamped.
    EXPECT_EQ(patient.RetryDelayMs(Error(503, ""), 23), INT32_MAX);
    EXPECT_EQ(patient.RetryDelayMs(Error(503, ""), 40), INT32_MAX);
}

namespace {

const std::int64_t LOCAL_125509 = 1796734509;  // 2026-12-08 12:55:09 UTC

// Client wired to a FakeHttpClient with the clock pinned to LOCAL_125509. Its member initializer
// creates http before the constructor body copies it into the config.
struct LoopClient {
    LoopClient()
    {
        ClientConfig config;
        config.httpClient = http;
        impl = std::make_shared<OssClientImpl>(
            "oss-accelerate.storage.test",
            std::make_shared<SimpleCredentialsProvider>(AccessCredentials{"id", "secret", ""}), config);
        impl->SetClock([] { return LOCAL_125509; });
    }
    std::shared_ptr<FakeHttpClient> http = std::make_shared<FakeHttpClient>();
    std::shared_ptr<OssClientImpl> impl;
};

std::string SkewDocument(const char* serverTime)
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Error><Code>RequestTimeTooSkewed</Code>"
                       "<Message>The difference between the request time and the current time is too large."
                       "</Message><RequestId>SKEW</RequestId><ServerTime>") +
           serverTime + "</ServerTime></Error>";
}

}  // namespace

TEST(RequestLoop, SkewWithFractionMovesTheClockAndRetries)
{
    LoopClient client;
    // The server time is 600 s ahead of the pinned clock (1796735109 − 1796734509), and that
    // difference becomes the date offset used on the retry.
    client.http->Push(403, SkewDocument("2026-12-08T13:05:09.000Z"));
    client.http->Push(200);
    const auto outcome = client.impl->GetObject(GetObjectRequest("bvpublish", "k"));
    EXPECT_TRUE(outcome.IsSuccess());
    EXPECT_EQ(client.impl->RequestDateOffset(), 600);
    ASSERT_EQ(client.http->requests.size(), 2u);
    EXPECT_EQ(client.http->requests[0]->Header("Date"), "Tue, 08 Dec 2026 12:55:09 GMT");
    EXPECT_EQ(client.http->requests[1]->Header("Date"), "Tue, 08 Dec 2026 13:05:09 GMT");
    // One wait of 300 ms, the default delay for attempt 0.
    EXPECT_EQ(client.http->waits, std::vector<std::int64_t>({300}));
    // Later requests of the same client keep the corrected clock.
    client.impl->GetObjectMeta(GetObjectMetaRequest("bvpublish", "k"));
    EXPECT_EQ(client.http->requests.back()->Header("Date"), "Tue, 08 Dec 2026 13:05:09 GMT");
}

TEST(RequestLoop, SkewWithoutFractionIsRetriedUncorrected)
{
    LoopClient client;
    // Without a fraction ParseIso8601Utc returns -1, so no offset is learned. The 403 is still
    // retried because the skew code alone makes it retryable.
    client.http->Push(403, SkewDocument("2026-12-08T13:05:09Z"));
    client.http->Push(200);
    EXPECT_TRUE(client.impl->GetObject(GetObjectRequest("bvpublish", "k")).IsSuccess());
    EXPECT_EQ(client.impl->RequestDateOffset(), 0);
    ASSERT_EQ(client.http->requests.size(), 2u);
    EXPECT_EQ(client.http->requests[1]->Header("Date"), "Tue, 08 Dec 2026 12:55:09 GMT");
}

TEST(RequestLoop, ForbiddenWithoutSkewIsNotRetried)
{
    LoopClient client;
    // A 403 with another code is final: one request, no wait, and the code comes from the
    // document.
    client.http->Push(403, "<Error><Code>SignatureDoesNotMatch</Code><Message>m</Message></Error>");
    const auto outcome = client.impl->GetObject(GetObjectRequest("bvpublish", "k"));
    EXPECT_EQ(outcome.GetError().code, "SignatureDoesNotMatch");
    EXPECT_EQ(client.http->requests.size(), 1u);
    EXPECT_TRUE(client.http->waits.empty());
    EXPECT_EQ(client.impl->RequestDateOffset(), 0);
}

TEST(RequestLoop, SkewCorrectionSwitchedOff)
{
    ClientConfig config;
    auto http = std::make_shared<FakeHttpClient>();
    config.httpClient = http;
    // With adjustClockSkew off, the skew reply is still retried but the offset stays 0.
    config.adjustClockSkew = false;
    OssClientImpl impl("h.test", std::make_shared<SimpleCredentialsProvider>(AccessCredentials{"i", "s", ""}),
                       config);
    http->Push(403, SkewDocument("2026-12-08T13:05:09.000Z"));
    http->Push(200);
    EXPECT_TRUE(impl.GetObject(GetObjectRequest("bvpublish", "k")).IsSuccess());
    EXPECT_EQ(impl.RequestDateOffset(), 0);
    EXPECT_EQ(http->requests.size(), 2u);
}

TEST(RequestLoop, NoRetryStrategyMeansOneAttempt)
{
    ClientConfig config;
    auto http = std::make_shared<FakeHttpClient>();
    config.httpClient = http;
    config.retryStrategy = nullptr;
    OssClientImpl impl("h.test", std::make_shared<SimpleCredentialsProvider>(AccessCredentials{"i", "s", ""}),
                       config);
    // FakeHttpClient repeats its last reply, so a second request would also get 503; a single
    // recorded request shows that no retry happened.
    http->Push(503);
    EXPECT_EQ(impl.GetObject(GetObjectRequest("bvpublish", "k")).GetError().code, "ServerError:503");
    EXPECT_EQ(http->requests.size(), 1u);
}
