/*
 * Tests how OssClientImpl turns request objects into signed HTTP requests without sending them. A
 * FakeHttpClient takes the transport's place, and a fixed clock makes the Date header, and so the
 * Authorization signature, repeatable. ComposeHttpRequest adds the standard headers and picks
 * virtual-hosted or path-style addressing from the endpoint. It percent-encodes key and query and
 * signs the string CanonicalStringBuilder builds. Other groups check the address helpers, the HTTP
 * date, the signed subresource set, and the argument checks that reject a request before it
 * reaches the transport.
 */
#include <iterator>
#include <memory>

#include <gtest/gtest.h>

#include "FakeHttpClient.h"
#include "OssClient.h"
#include "OssClientImpl.h"
#include "RequestBuilding.h"
#include "RequestChecks.h"

using namespace CloudStore::OSS;
using CloudStore::OSS::Testing::FakeHttpClient;

namespace {

const char* const ENDPOINT = "oss-accelerate.storage.test";
// Every expected Authorization value depends on these credentials and the fixed clock, so changing
// either breaks them all.
const char* const KEY_ID = "BIPA7hBd9PxJ7iTz4rBq8Zf0";
const char* const KEY_SECRET = "Zr4mQ8wXc2Ln6TbV0ydK9sPe3HfJ7u";
const std::int64_t DEC_8_2026_130509 = 1796735109;  // Tue, 08 Dec 2026 13:05:09 GMT

// Builds an OssClientImpl wired to the fake transport, with its clock fixed. The member http is
// already made by its default initializer when the constructor body copies it into config, so the
// impl never uses a real transport.
struct FixedClient {
    explicit FixedClient(const std::string& endpoint = ENDPOINT, ClientConfig config = ClientConfig())
    {
        config.httpClient = http;
        impl = std::make_shared<OssClientImpl>(
            endpoint, std::make_shared<SimpleCredentialsProvider>(AccessCredentials{KEY_ID, KEY_SECRET, ""}),
            config);
        // The clock is replaced after construction, and each later composition reads this value
        // for its Date.
        impl->SetClock([] { return DEC_8_2026_130509; });
    }
    std::shared_ptr<FakeHttpClient> http = std::make_shared<FakeHttpClient>();
    std::shared_ptr<OssClientImpl> impl;
};

}  // namespace

// Expected signatures computed independently with Python's hmac and base64 modules.
TEST(Signing, GetObjectAtFixedDate)
{
    FixedClient client;
    const GetObjectRequest request("bvpublish", "9.5NOrvantisIE/summary.ini");
    // ComposeHttpRequest only builds and signs the request, so nothing reaches the fake transport
    // here.
    const auto http = client.impl->ComposeHttpRequest(ENDPOINT, request, Method::Get);

    EXPECT_EQ(http->Header("Date"), "Tue, 08 Dec 2026 13:05:09 GMT");
    EXPECT_EQ(http->Header("Content-Length"), "0");
    EXPECT_EQ(http->Header("Content-Type"), "application/xml");
    EXPECT_EQ(http->Header("User-Agent"), "storage-client-cpp/1.0.0 (Windows)");
    EXPECT_EQ(http->Header("Authorization"), "OSS BIPA7hBd9PxJ7iTz4rBq8Zf0:OptgiqJ2gvsSsrlFTJkbidRzc0s=");
    // There are exactly five headers: Date, Content-Length, Content-Type, User-Agent and
    // Authorization.
    EXPECT_EQ(http->Headers().size(), 5u);
    // The bucket becomes a host prefix, and the key's '/' is sent as %2F in the URL. The canonical
    // resource below keeps it literal.
    EXPECT_EQ(http->Url().Render(), "http://bvpublish.oss-accelerate.storage.test/9.5NOrvantisIE%2Fsummary.ini");
    EXPECT_TRUE(http->CheckCrc64());
    // The lines are the method, an empty Content-MD5, Content-Type and Date, followed by the
    // resource with the bucket and the raw key.
    EXPECT_EQ(CanonicalStringBuilder(Method::Get, http->Headers(), "/bvpublish/9.5NOrvantisIE/summary.ini", {}),
              "GET\n\napplication/xml\nTue, 08 Dec 2026 13:05:09 GMT\n/bvpublish/9.5NOrvantisIE/summary.ini");
}

TEST(Signing, HeadWithObjectMetaAtFixedDate)
{
    FixedClient client;
    const GetObjectMetaRequest request("bvpublish", "9.5NOrvantisIE/summary.ini");
    const auto http = client.impl->ComposeHttpRequest(ENDPOINT, request, Method::Head);

    // A HEAD request carries no Content-Length, unlike the GET above, which carries "0".
    EXPECT_FALSE(http->HasHeader("Content-Length"));
    EXPECT_EQ(http->Header("Authorization"), "OSS BIPA7hBd9PxJ7iTz4rBq8Zf0:P02Q/mEe8CCmXZwit7uiLp1eGQ8=");
    // objectMeta is a parameter with no value, rendered bare in the query and signed as a
    // subresource.
    EXPECT_EQ(http->Url().Render(),
              "http://bvpublish.oss-accelerate.storage.test/9.5NOrvantisIE%2Fsummary.ini?objectMeta");
    // CRC64 checking is on for the GET above but off for this meta request.
    EXPECT_FALSE(http->CheckCrc64());
}

TEST(Signing, CanonicalStringTakesOssHeadersAndOnlySignedParameters)
{
    HeaderMap headers;
    headers["Content-Type"] = "text/plain";
    headers["Content-MD5"] = "md5==";
    headers["Date"] = "D";
    headers["X-OSS-Meta-B"] = "  two  ";
    headers["x-oss-a"] = "one";
    headers["Range"] = "bytes=0-1";
    const ParameterMap parameters = {{"versionId", "v1"}, {"foo", "bar"}, {"acl", ""}};
    // The x-oss headers are lowered, trimmed ("  two  " becomes "two"), sorted by name and placed
    // after Date, and Range is left out. Of the parameters, only acl and versionId are signed, in
    // sorted order, and acl appears without "=" because its value is empty.
    EXPECT_EQ(CanonicalStringBuilder(Method::Put, headers, "/b/k", parameters),
              "PUT\nmd5==\ntext/plain\nD\nx-oss-a:one\nx-oss-meta-b:two\n/b/k?acl&versionId=v1");
}

TEST(Signing, ParameterOutsideSignedSetIsQueriedButNotSigned)
{
    FixedClient client;
    GetObjectRequest request("bvpublish", "k");
    request.AddParameter("foo", "a b");
    request.SetProcess("image/resize");
    const auto http = client.impl->ComposeHttpRequest(ENDPOINT, request, Method::Get);
    // Both parameters go into the query, percent-encoded: "a b" becomes "a%20b" and '/' becomes
    // "%2F". The value given to SetProcess sits under the name x-oss-process.
    EXPECT_EQ(http->Url().query, "foo=a%20b&x-oss-process=image%2Fresize");
    const std::string canonical =
        CanonicalStringBuilder(Method::Get, http->Headers(), "/bvpublish/k", request.ParameterSet());
    // The resource line keeps x-oss-process unencoded and leaves foo out, because foo is outside
    // the signed set.
    EXPECT_EQ(canonical.substr(canonical.rfind('\n') + 1), "/bvpublish/k?x-oss-process=image/resize");
}

namespace {

// A request with a body, as uploads would send it; the installer itself only downloads.
class PayloadRequest : public OssObjectRequest {
public:
    // The flags decide whether the client computes Content-MD5. OwnHeaders supplies one only when
    // ownMd5 is non-empty.
    PayloadRequest(std::string payload, int flags, std::string ownMd5 = std::string())
        : OssObjectRequest("bvpublish", "k"), payload_(std::move(payload)), ownMd5_(std::move(ownMd5))
    {
        SetFlags(flags);
    }
    // The payload text becomes the request body and sets Content-Length.
    std::string PayloadText() const override { return payload_; }
    HeaderMap OwnHeaders() const override
    {
        HeaderMap headers;
        if (!ownMd5_.empty())
            headers["Content-MD5"] = ownMd5_;
        return headers;
    }

private:
    std::string payload_;
    std::string ownMd5_;
};

}  // namespace

TEST(Signing, BodyGetsItsLengthAndAskedForMd5BeforeSigning)
{
    FixedClient client;
    const auto withMd5 = client.impl->ComposeHttpRequest(ENDPOINT, PayloadRequest("hello", FLAG_SEND_CONTENT_MD5),
                                                         Method::Put);
    // "hello" is five bytes, so Content-Length is "5".
    EXPECT_EQ(withMd5->Header("Content-Length"), "5");
    // With FLAG_SEND_CONTENT_MD5 and no header of its own, the client computes Content-MD5 from
    // the body before signing, so it enters the signature.
    EXPECT_EQ(withMd5->Header("Content-MD5"), "XUFAKrxLKna5cZ2REBfFkg==");
    EXPECT_EQ(withMd5->Header("Authorization"), "OSS BIPA7hBd9PxJ7iTz4rBq8Zf0:Bq/F1Vx/DJ8CCpmolhFY02+czYE=");
    ASSERT_TRUE(withMd5->Body());
    // The whole body stream is read to confirm it holds the payload exactly as given.
    std::string sent(std::istreambuf_iterator<char>(*withMd5->Body()), {});
    EXPECT_EQ(sent, "hello");

    // Without the flag no Content-MD5 is added, but Content-Length still is.
    const auto without = client.impl->ComposeHttpRequest(ENDPOINT, PayloadRequest("hello", 0), Method::Put);
    EXPECT_EQ(without->Header("Content-Length"), "5");
    EXPECT_FALSE(without->HasHeader("Content-MD5"));

    const auto own = client.impl->ComposeHttpRequest(
        ENDPOINT, PayloadRequest("hello", FLAG_SEND_CONTENT_MD5, "given=="), Method::Put);
    // A Content-MD5 the request supplies itself wins over the one the flag would compute.
    EXPECT_EQ(own->Header("Content-MD5"), "given==");
}

TEST(Signing, EveryAttemptIsDatedAndSignedAfresh)
{
    FixedClient client;
    std::int64_t now = DEC_8_2026_130509;
    // The clock moves one second per call, so each composition gets its own Date.
    client.impl->SetClock([&now] { return now++; });
    const GetObjectRequest request("bvpublish", "k");
    const auto first = client.impl->ComposeHttpRequest(ENDPOINT, request, Method::Get);
    const auto second = client.impl->ComposeHttpRequest(ENDPOINT, request, Method::Get);
    EXPECT_EQ(first->Header("Date"), "Tue, 08 Dec 2026 13:05:09 GMT");
    EXPECT_EQ(second->Header("Date"), "Tue, 08 Dec 2026 13:05:10 GMT");
    // The Date is part of the signed string, so a new date gives a new signature.
    EXPECT_NE(first->Header("Authorization"), second->Header("Authorization"));
}

TEST(Addressing, HostAndPathForNamedAndIpv4Endpoints)
{
    struct Case {
        const char* endpoint;
        bool cname;
        const char* host;
        const char* path;
    };
    const Case cases[] = {
        {"oss-accelerate.storage.test", false, "http://bvpublish.oss-accelerate.storage.test", "/a%2Fb.zip"},
        {"https://oss-accelerate.storage.test", false, "https://bvpublish.oss-accelerate.storage.test", "/a%2Fb.zip"},
        {"127.0.0.1:8080", false, "http://127.0.0.1:8080", "/bvpublish/a%2Fb.zip"},
        {"cdn.example.test", true, "http://cdn.example.test", "/a%2Fb.zip"},
        {"256.0.0.1", false, "http://bvpublish.256.0.0.1", "/a%2Fb.zip"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BuildHostUrl(c.endpoint, "bvpublish", c.cname), c.host) << c.endpoint;
        EXPECT_EQ(BuildObjectPath(c.endpoint, "bvpublish", "a/b.zip"), c.path) << c.endpoint;
    }
}

TEST(Addressing, Ipv4AddressesAreRecognisedWhole)
{
    // Each of the four parts must be a decimal number from 0 to 255.
    for (const char* address : {"127.0.0.1", "0.0.0.0", "255.255.255.255", "10.20.30.40"})
        EXPECT_TRUE(IsIpv4Address(address)) << address;
    // Rejected: an out-of-range part, three or five parts, a leading zero, trailing letters,
    // letters only, empty, an empty part, a trailing dot, and a host name.
    for (const char* other : {"256.0.0.1", "1.2.3", "1.2.3.4.5", "01.2.3.4", "1.2.3.4a", "a.b.c.d", "", "1..3.4",
                              "1.2.3.", "oss-accelerate.storage.test"})
        EXPECT_FALSE(IsIpv4Address(other)) << other;
}

TEST(Addressing, SchemelessEndpointUsesHttpWhateverTheConfigurationSays)
{
    ClientConfig config;
    config.scheme = Scheme::Https;
    // The configuration asks for https, yet a schemeless IPv4 endpoint still renders with http.
    FixedClient client("127.0.0.1:9", config);
    const auto http = client.impl->ComposeHttpRequest("127.0.0.1:9", GetObjectRequest("bvpublish", "k"), Method::Get);
    EXPECT_EQ(http->Url().Render(), "http://127.0.0.1:9/bvpublish/k");
    // Path-style addressing signs the same resource as virtual-hosted addressing.
    FixedClient named;
    const auto viaName = named.impl->ComposeHttpRequest(ENDPOINT, GetObjectRequest("bvpublish", "k"), Method::Get);
    // Both clients share the credentials and the fixed clock, so equal signatures show that the
    // signed resource is the same.
    EXPECT_EQ(http->Header("Authorization"), viaName->Header("Authorization"));
}

TEST(Addressing, PercentEncode)
{
    EXPECT_EQ(PercentEncode("a b"), "a%20b");
    EXPECT_EQ(PercentEncode("dir/file"), "dir%2Ffile");
    // Unreserved characters pass through unchanged.
    EXPECT_EQ(PercentEncode("~-._AZaz09"), "~-._AZaz09");
    EXPECT_EQ(PercentEncode("\xD6\xD0\xCE\xC4.zip"), "%D6%D0%CE%C4.zip");  // GBK bytes of a Chinese name
    // Reserved characters, '%' itself included, are encoded with uppercase hex.
    EXPECT_EQ(PercentEncode("+&=%"), "%2B%26%3D%25");
    EXPECT_EQ(PercentEncode(""), "");
}

TEST(Addressing, HttpDate)
{
    EXPECT_EQ(FormatHttpDate(DEC_8_2026_130509), "Tue, 08 Dec 2026 13:05:09 GMT");
    // Time zero and a leap day check the weekday and leap-year arithmetic.
    EXPECT_EQ(FormatHttpDate(0), "Thu, 01 Jan 1970 00:00:00 GMT");
    EXPECT_EQ(FormatHttpDate(951782400), "Tue, 29 Feb 2000 00:00:00 GMT");
}

TEST(Addressing, SignedSubresourceSet)
{
    // The set holds exactly 52 names. Adding or removing one changes which parameters get signed.
    EXPECT_EQ(SignedSubresources().size(), 52u);
    EXPECT_EQ(SignedSubresources().count("objectMeta"), 1u);
    EXPECT_EQ(SignedSubresources().count("wormExtend"), 1u);
}

// Argument checks answer without sending anything.
TEST(Validation, RowsAndEndpoint)
{
    // The expected messages are compared character for character, so their exact spacing and
    // wording must be kept.
    const std::string row1 =
        "The bucket name is invalid. A bucket name must  be comprised of lower-case characters, numbers or "
        "dash(-) with 3-63 characters long.";
    const std::string row2 =
        "The object key is invalid. An object name should be between 1-1023 bytes long and cannot begin with "
        "'/' or '\\'";
    const std::string row45 =
        "The range is invalid. The start should not be less than 0 or less then the end. The end could be -1 "
        "to get the rest of the data.";
    struct Case {
        std::string bucket;
        std::string key;
        std::int64_t rangeStart;
        std::int64_t rangeEnd;
        std::string message;  // empty: accepted
    };
    // Bucket length must be 3 to 63 (2 and 64 fail, 63 passes), and upper case or a dash at either
    // end fails. The key must be 1 to 1023 bytes and not start with '/' or '\'. A range end of -2,
    // or an end before the start, fails, while start equal to end passes.
    const Case cases[] = {
        {"bvpublish", "k", 0, -2, row45},
        {"ab", "k", 0, -1, row1},
        {std::string(64, 'a'), "k", 0, -1, row1},
        {std::string(63, 'a'), "k", 0, -1, ""},
        {"Bvpublish", "k", 0, -1, row1},
        {"-bvpublish", "k", 0, -1, row1},
        {"bvpublish-", "k", 0, -1, row1},
        {"bvpublish", "", 0, -1, row2},
        {"bvpublish", "/k", 0, -1, row2},
        {"bvpublish", "\\k", 0, -1, row2},
        {"bvpublish", std::string(1024, 'k'), 0, -1, row2},
        {"bvpublish", std::string(1023, 'k'), 0, -1, ""},
        {"bvpublish", "k", -1, -1, row45},
        {"bvpublish", "k", 5, 4, row45},
        {"bvpublish", "k", 5, 5, ""},
    };
    for (const Case& c : cases) {
        FixedClient client;
        GetObjectRequest request(c.bucket, c.key);
        // A range is set only when it differs from (0, -1), so the default cases leave it unset.
        if (c.rangeStart != 0 || c.rangeEnd != -1)
            request.SetRange(c.rangeStart, c.rangeEnd);
        // A passing request reaches the fake transport exactly once, and a failing one never does.
        const auto outcome = client.impl->GetObject(request);
        if (c.message.empty()) {
            EXPECT_TRUE(outcome.IsSuccess()) << c.bucket << " " << c.key.size();
            EXPECT_EQ(client.http->requests.size(), 1u);
        } else {
            EXPECT_FALSE(outcome.IsSuccess());
            EXPECT_EQ(outcome.GetError().code, "ValidateError");
            EXPECT_EQ(outcome.GetError().message, c.message) << c.bucket << " " << c.key.size();
            EXPECT_TRUE(client.http->requests.empty());
        }
    }
    // A range check only runs on a request whose bucket and key pass.
    EXPECT_EQ(ValidationMessage(101000), "Argument is invalid, please check.");
    EXPECT_EQ(ValidationMessage(101069), "Argument is invalid, please check.");
    EXPECT_EQ(ValidationMessage(100999), "Model error, but undefined.");
    EXPECT_EQ(ValidationMessage(102000), "Model error, but undefined.");

    // An empty endpoint, a bare scheme, a blank in the host or a '!' in the host all fail the
    // endpoint check before anything is sent.
    for (const char* endpoint : {"", "http://", "bad host.test", "bad!host.test"}) {
        FixedClient client(endpoint);
        const auto outcome = client.impl->GetObjectMeta(GetObjectMetaRequest("bvpublish", "k"));
        EXPECT_EQ(outcome.GetError().code, "ValidateError") << endpoint;
        EXPECT_EQ(outcome.GetError().message, "The endpoint is invalid.") << endpoint;
        EXPECT_TRUE(client.http->requests.empty());
    }
}
