/*
 * Builds the pieces of a signed request: the host URL and object path from an endpoint,
 * percent-encoded keys, the HTTP date, the Content-MD5 of a body, and the canonical text the
 * signature covers. Endpoints given as IPv4 addresses use path style, with the bucket in the path.
 * Other endpoints put the bucket in front of the host unless they are CNAMEs.
 * CanonicalStringBuilder uses the subresource set to decide which query parameters enter the
 * signed text.
 */
#include "RequestBuilding.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include <openssl/evp.h>

#include "RequestChecks.h"
#include "UrlParts.h"

namespace CloudStore {
namespace OSS {

namespace {

// Only query parameters named here enter the canonical text; CanonicalStringBuilder skips any
// other parameter.
const std::set<std::string> g_signedSubresources = {
    "acl", "location", "bucketInfo", "stat", "referer", "cors", "website", "restore", "logging", "symlink",
    "qos", "uploadId", "uploads", "partNumber", "response-content-type", "response-content-language",
    "response-expires", "response-cache-control", "response-content-disposition",
    "response-content-encoding", "append", "position", "lifecycle", "delete", "live", "status", "comp", "vod",
    "startTime", "endTime", "x-oss-process", "security-token", "objectMeta", "callback", "callback-var",
    "tagging", "policy", "requestPayment", "x-oss-traffic-limit", "encryption", "qosInfo", "versioning",
    "versionId", "versions", "x-oss-request-payer", "sequential", "inventory", "inventoryId",
    "continuation-token", "worm", "wormId", "wormExtend"};

std::string Trim(const std::string& text)
{
    const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    const auto begin = std::find_if(text.begin(), text.end(), notSpace);
    const auto end = std::find_if(text.rbegin(), text.rend(), notSpace).base();
    return begin < end ? std::string(begin, end) : std::string();
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian), without the C library's time zone state.
void CivilFromDays(std::int64_t days, int& year, unsigned& month, unsigned& day)
{
    // Worked case: days 0 gives era 4, doe 135080, yoe 369, doy 306 and mp 10, so day 1, month 1
    // and year 369 + 1600 + 1 = 1970.
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace

// Keeps only letters, digits and -._~ and writes every other byte as %XX in upper-case hex, slash
// included, so "a b/c" becomes "a%20b%2Fc".
std::string PercentEncode(const std::string& text)
{
    static const char HEX[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size() * 3);
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += HEX[c >> 4];
            encoded += HEX[c & 0x0F];
        }
    }
    return encoded;
}

std::string BuildHostUrl(const std::string& endpoint, const std::string& bucket, bool cnameEndpoint)
{
    UrlParts url = UrlParts::Parse(endpoint);
    if (url.scheme.empty())
        url.scheme = SchemeText(Scheme::Http);
    if (!bucket.empty() && !cnameEndpoint && !IsIpv4Address(url.host))
        url.host = bucket + "." + url.host;
    return url.scheme + "://" + url.Authority();
}

std::string BuildObjectPath(const std::string& endpoint, const std::string& bucket, const std::string& key)
{
    std::string path = "/";
    // Path style for IPv4 endpoints gives "/pics/" followed by the key; the key is encoded but the
    // bucket is not.
    if (IsIpv4Address(UrlParts::Parse(endpoint).host))
        path += bucket + "/";
    return path + PercentEncode(key);
}

std::string FormatHttpDate(std::int64_t epochSeconds)
{
    static const char* const DAYS[] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
    static const char* const MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::int64_t days = epochSeconds / 86400;
    std::int64_t rest = epochSeconds % 86400;
    // Integer division truncates towards zero, so negative times are moved back one day: -1
    // becomes day -1 at 86399 seconds, giving 31 Dec 1969 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    int year;
    unsigned month, day;
    CivilFromDays(days, year, month, day);
    // Day 0 was a Thursday, which matches DAYS[0]. The double modulo keeps negative day counts in
    // 0 to 6, so day -1 gives 6, which is Wed.
    const int weekday = static_cast<int>(((days % 7) + 7) % 7);
    char text[40];
    std::snprintf(text, sizeof text, "%s, %02u %s %04d %02d:%02d:%02d GMT", DAYS[weekday], day, MONTHS[month - 1],
                  year, static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
    return text;
}

std::string ContentMd5(std::istream& body)
{
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1)
        return std::string();
    // Remembered so the caller can still read the body after hashing.
    const std::streampos start = body.tellg();
    char piece[16 * 1024];
    bool digested = true;
    while (digested) {
        body.read(piece, sizeof piece);
        if (body.gcount() <= 0)
            break;
        digested = EVP_DigestUpdate(context.get(), piece, static_cast<std::size_t>(body.gcount())) == 1;
    }
    // Reading to the end sets eof and fail, which would make the seekg below fail if they were not
    // cleared.
    body.clear();
    body.seekg(start);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (!digested || EVP_DigestFinal_ex(context.get(), digest, &digestLength) != 1)
        return std::string();
    // Base64 needs 4 bytes for every 3 input bytes, rounded up, plus the terminator that
    // EVP_EncodeBlock writes.
    unsigned char encoded[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
    const int encodedLength = EVP_EncodeBlock(encoded, digest, static_cast<int>(digestLength));
    return std::string(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(encodedLength));
}

const std::set<std::string>& SignedSubresources()
{
    return g_signedSubresources;
}

std::string CanonicalStringBuilder(Method method, const HeaderMap& headers, const std::string& resource,
                                   const ParameterMap& parameters)
{
    const auto value = [&headers](const char* name) {
        const auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    };
    // The lines come in this order: method, Content-MD5, Content-Type and Date, each empty when
    // missing, then the x-oss- headers, then the resource.
    std::string text = std::string(MethodText(method)) + "\n";
    text += value("Content-MD5") + "\n";
    text += value("Content-Type") + "\n";
    text += value("Date") + "\n";
    // Header names are trimmed and lower-cased before the x-oss- test, and they appear in the
    // header map's own iteration order.
    for (const auto& header : headers) {
        std::string name = Trim(header.first);
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name.compare(0, 6, "x-oss-") == 0)
            text += name + ":" + Trim(header.second) + "\n";
    }
    text += resource;
    // Signed parameters follow in the map's name order, the first after ? and the rest after &.
    // For example, {acl:"", uploadId:"7", max-keys:"9"} gives "?acl&uploadId=7" after the
    // resource.
    char separator = '?';
    for (const auto& parameter : parameters) {
        if (g_signedSubresources.count(parameter.first) == 0)
            continue;
        text += separator + parameter.first;
        if (!parameter.second.empty())
            text += "=" + parameter.second;
        separator = '&';
    }
    return text;
}

}  // namespace OSS
}  // namespace CloudStore
