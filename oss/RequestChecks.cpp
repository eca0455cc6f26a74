/*
 * Checks bucket names, object keys and endpoint hosts before a request is built, tells IPv4 hosts
 * apart from names, and maps validation numbers to messages.
 */
#include "RequestChecks.h"

#include "UrlParts.h"

namespace CloudStore {
namespace OSS {

namespace {

bool IsLowerAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// One dotted part of an IPv4 address: 0 to 255 without leading zeros.
bool IsOctet(const std::string& text)
{
    // Leading zeros are refused, so "010" does not pass. Allowing at most three digits keeps stoi
    // in range, and 256 fails the final test.
    if (text.empty() || text.size() > 3 || (text.size() > 1 && text[0] == '0'))
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return std::stoi(text) <= 255;
}

}  // namespace

// 3 to 63 lower-case letters, digits and dashes, starting and ending with a letter or digit.
bool BucketNameValid(const std::string& name)
{
    if (name.size() < 3 || name.size() > 63 || !IsLowerAlnum(name.front()) || !IsLowerAlnum(name.back()))
        return false;
    for (char c : name)
        if (!IsLowerAlnum(c) && c != '-')
            return false;
    return true;
}

bool ObjectKeyValid(const std::string& key)
{
    // The length limit counts bytes, not characters, so multi-byte UTF-8 keys reach it sooner.
    return !key.empty() && key[0] != '/' && key[0] != '\\' && key.size() <= 1023;
}

bool EndpointHostValid(const std::string& endpoint)
{
    const std::string host = UrlParts::Parse(endpoint).host;
    if (host.empty())
        return false;
    // Only the parsed host is checked here; the endpoint's scheme, port and path are not.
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
    std::size_t begin = 0;
    for (int part = 0; part < 4; ++part) {
        const std::size_t dot = host.find('.', begin);
        const bool last = part == 3;
        if (last != (dot == std::string::npos))
            return false;
        if (!IsOctet(host.substr(begin, last ? std::string::npos : dot - begin)))
            return false;
        begin = dot + 1;
    }
    return true;
}

std::string ValidationMessage(int number)
{
    // Numbers below 101000 wrap to a large unsigned row, so they and rows past 999 get the
    // undefined text. 101045 gives row 45, the range text.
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
