/*
 * Tests the types used to build requests. It checks UrlParts parsing and rendering,
 * case-insensitive header storage in HttpRequest, SplitHeaderLine on raw response header lines,
 * the ClientConfig defaults, and the scheme and method names. Each table-driven test checks every
 * field of one case at a time and tags failures with the input.
 */
#include <gtest/gtest.h>

#include "ClientConfig.h"
#include "HeaderLine.h"
#include "HttpMessage.h"
#include "UrlParts.h"

using namespace CloudStore::OSS;

TEST(UrlParts, ParsesAndRenders)
{
    struct Case {
        const char* text;
        const char* scheme;
        const char* user;
        const char* password;
        const char* host;
        int port;
        const char* path;
        const char* query;
        const char* fragment;
        const char* rendered;
    };
    // With no scheme, scheme stays empty, port is -1 and an empty path renders as "/". "HTTP" is
    // lowered to "http". A '?' after '#' belongs to the fragment. A '/' after '?' belongs to the
    // query, so the host ends at '?' and the path defaults to "/".
    const Case cases[] = {
        {"oss-accelerate.storage.test", "", "", "", "oss-accelerate.storage.test", -1, "/", "", "",
         "oss-accelerate.storage.test/"},
        {"HTTP://127.0.0.1:8080", "http", "", "", "127.0.0.1", 8080, "/", "", "", "http://127.0.0.1:8080/"},
        {"https://u:p@h.example:443/a/b?x=1&y#frag", "https", "u", "p", "h.example", 443, "/a/b", "x=1&y", "frag",
         "https://u:p@h.example:443/a/b?x=1&y#frag"},
        {"host/path#f?notquery", "", "", "", "host", -1, "/path", "", "f?notquery", "host/path#f?notquery"},
        {"host?q=/not/path", "", "", "", "host", -1, "/", "q=/not/path", "", "host/?q=/not/path"},
    };
    for (const Case& c : cases) {
        const UrlParts url = UrlParts::Parse(c.text);
        EXPECT_EQ(url.scheme, c.scheme) << c.text;
        EXPECT_EQ(url.userName, c.user) << c.text;
        EXPECT_EQ(url.password, c.password) << c.text;
        EXPECT_EQ(url.host, c.host) << c.text;
        EXPECT_EQ(url.port, c.port) << c.text;
        EXPECT_EQ(url.path, c.path) << c.text;
        EXPECT_EQ(url.query, c.query) << c.text;
        EXPECT_EQ(url.fragment, c.fragment) << c.text;
        EXPECT_EQ(url.Render(), c.rendered) << c.text;
    }
}

TEST(HeaderMap, LookupsIgnoreCaseAndSetReplacesTheSameEntry)
{
    HttpRequest request;
    // The header is set with one case and read with another, because names compare
    // case-insensitively.
    request.SetHeader("content-length", "5");
    EXPECT_TRUE(request.HasHeader("Content-Length"));
    EXPECT_EQ(request.Header("CONTENT-LENGTH"), "5");
    request.SetHeader("Content-Length", "7");
    // The second SetHeader overwrote the first entry instead of adding one, so the size stays 1.
    ASSERT_EQ(request.Headers().size(), 1u);
    EXPECT_EQ(request.Header("content-length"), "7");
    // A missing header reads as an empty string, not an error.
    EXPECT_EQ(request.Header("Missing"), "");
    request.RemoveHeader("CONTENT-length");
    EXPECT_TRUE(request.Headers().empty());
}

TEST(HeaderMap, IteratesInCaseInsensitiveOrder)
{
    HttpRequest request;
    request.SetHeader("x-oss-b", "2");
    request.SetHeader("Date", "d");
    request.SetHeader("X-Oss-A", "1");
    request.SetHeader("authorization", "a");
    std::string order;
    for (const auto& header : request.Headers())
        order += header.first + ",";
    // Names sort ignoring case, but each keeps the spelling it was set with.
    EXPECT_EQ(order, "authorization,Date,X-Oss-A,x-oss-b,");
}

TEST(HeaderLine, SplitsWithOrWithoutBlankAndNeverReadsPastTheLine)
{
    struct Case {
        std::string line;
        const char* name;
        const char* value;
    };
    // Covers a blank or none after the colon, an empty value with and without a line end, a value
    // that has colons of its own (only the first colon splits) and a bare LF ending. The leading
    // blank and the line ending are dropped from the value.
    const Case cases[] = {
        {"Content-Length: 123\r\n", "Content-Length", "123"},
        {"Content-Length:123\r\n", "Content-Length", "123"},
        {"ETag:\r\n", "ETag", ""},
        {"ETag:", "ETag", ""},
        {"X-Empty: \r\n", "X-Empty", ""},
        {"Location: http://h:1/p\r\n", "Location", "http://h:1/p"},
        {"X-Lf-Only: v\n", "X-Lf-Only", "v"},
    };
    for (const Case& c : cases) {
        // Copy into an exact-size buffer so a read past the line shows under AddressSanitizer.
        std::unique_ptr<char[]> exact(new char[c.line.size()]);
        std::copy(c.line.begin(), c.line.end(), exact.get());
        std::string name, value;
        ASSERT_TRUE(SplitHeaderLine(exact.get(), c.line.size(), name, value)) << c.line;
        EXPECT_EQ(name, c.name) << c.line;
        EXPECT_EQ(value, c.value) << c.line;
    }
    std::string name, value;
    // A status line and a bare line end hold no colon, so both are rejected.
    EXPECT_FALSE(SplitHeaderLine("HTTP/1.1 200 OK\r\n", 17, name, value));
    EXPECT_FALSE(SplitHeaderLine("\r\n", 2, name, value));
}

TEST(ClientConfig, Defaults)
{
    const ClientConfig config;
    // These defaults also fix the User-Agent that the signing tests expect.
    EXPECT_EQ(config.userAgent, "storage-client-cpp/1.0.0 (Windows)");
    EXPECT_EQ(config.scheme, Scheme::Http);
    EXPECT_EQ(config.maxConnections, 16u);
    EXPECT_EQ(config.stallTimeoutMs, 10000);
    EXPECT_EQ(config.connectTimeoutMs, 5000);
    ASSERT_NE(config.retryStrategy, nullptr);
    EXPECT_TRUE(config.proxyHost.empty());
    EXPECT_EQ(config.proxyPort, 0u);
    EXPECT_TRUE(config.verifyPeer);
    EXPECT_FALSE(config.cnameEndpoint);
    EXPECT_TRUE(config.checkCrc64);
    EXPECT_TRUE(config.adjustClockSkew);
    EXPECT_EQ(config.recvRateLimiter, nullptr);
    EXPECT_EQ(config.httpClient, nullptr);
}

TEST(HttpTypes, Texts)
{
    EXPECT_STREQ(SchemeText(Scheme::Https), "https");
    EXPECT_STREQ(MethodText(Method::Head), "HEAD");
    EXPECT_STREQ(MethodText(Method::Trace), "TRACE");
}
