#include "RequestChecks.h"

#include <regex>

#include "UrlParts.h"

namespace CloudStore {
namespace OSS {

namespace {

const std::regex& BucketPattern()
{
    static const std::regex pattern("^[a-z0-9][a-z0-9\\-]{1,61}[a-z0-9]$");
    return pattern;
}

const std::regex& Ipv4Pattern()
{
    static const std::regex pattern(
        "((25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9][0-9]|[0-9])\\.){3}"
        "(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9][0-9]|[0-9])");
    return pattern;
}

// Compile the patterns before any thread uses them.
const bool g_patternsReady = (BucketPattern(), Ipv4Pattern(), true);

}  // namespace

bool BucketNameValid(const std::string& name)
{
    return std::regex_match(name, BucketPattern());
}

bool ObjectKeyValid(const std::string& key)
{
    return !key.empty() && key[0] != '/' && key[0] != '\\' && key.size() <= 1023;
}

bool EndpointHostValid(const std::string& endpoint)
{
    const std::string host = UrlParts::Parse(endpoint).host;
    if (host.empty())
        return false;
    for (char c : host) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                             c == '.' || c == '-' || c == '_';
        if (!allowed)
            return false;
    }
    return true;
}

bool IsIpv4Address(const std::string& host)
{
    return std::regex_match(host, Ipv4Pattern());
}

std::string ValidationMessage(int number)
{
    const unsigned row = static_cast<unsigned>(number - 101000);
    if (row > 999)
        return "Model error, but undefined.";
    switch (row) {
    case 1:
        return "The bucket name is invalid. A bucket name must  be comprised of lower-case characters, numbers "
               "or dash(-) with 3-63 characters long.";
    case 2:
        return "The object key is invalid. An object name should be between 1-1023 bytes long and cannot begin "
               "with '/' or '\\'";
    case 45:
        return "The range is invalid. The start should not be less than 0 or less then the end. The end could "
               "be -1 to get the rest of the data.";
    default:
        // Rows of operations this client does not offer fall back to the general text.
        return "Argument is invalid, please check.";
    }
}

}  // namespace OSS
}  // namespace CloudStore
