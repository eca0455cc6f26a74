/*
 * Turns failed HTTP responses into errors and parses timestamps. MakeServiceError captures status
 * and headers, plus either the body or the status message. MakeStorageError then reads the OSS XML
 * error document from that body when the status counts as a server error; otherwise it passes the
 * code and message through. Both use the same status test, so a body is parsed only when one was
 * captured. ParseIso8601Utc converts one fixed timestamp form to epoch seconds using a civil-date
 * day count.
 */
#include "ErrorParsing.h"

#include <cstdio>
#include <istream>
#include <iterator>

#include <tinyxml2.h>

namespace CloudStore {
namespace OSS {

namespace {

// Status 203 and every 3xx to 5xx status count as server errors whose body carries the detail.
// CRC_MISMATCH_STATUS and CURL_STATUS_BASE codes lie above 599, so they take the client branch and
// keep their status message.
bool IsServerErrorStatus(int status)
{
    return status == 203 || (status >= 300 && status <= 599);
}

// Empty when the child element is missing or has no text, so absent fields in an error document
// become empty strings.
std::string ChildText(const tinyxml2::XMLElement* parent, const char* name)
{
    const tinyxml2::XMLElement* child = parent->FirstChildElement(name);
    const char* text = child != nullptr ? child->GetText() : nullptr;
    return text != nullptr ? text : "";
}

// Days from 1970-01-01 to a civil date, valid for any year.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day)
{
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(year - era * 400);
    const unsigned doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Example: 1970-01-01 becomes year 1969 with month index 10, giving era 4, yoe 369, doy 306
    // and doe 135080; 4*146097 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

}  // namespace

ServiceError MakeServiceError(const HttpResponse* response)
{
    ServiceError error;
    if (response == nullptr) {
        error.code = "NullptrError";
        error.message = "HttpResponse is nullptr, should not be here.";
        return error;
    }
    const int status = response->StatusCode();
    error.status = status;
    error.headers = response->Headers();
    if (IsServerErrorStatus(status)) {
        error.code = "ServerError:" + std::to_string(status);
        if (const auto& body = response->Body()) {
            // Resets stream error flags left by an earlier read, so the body can be read from its
            // current position into the message.
            body->clear();
            error.message.assign(std::istreambuf_iterator<char>(*body), std::istreambuf_iterator<char>());
        }
    } else {
        error.code = "ClientError:" + std::to_string(status);
        error.message = response->StatusMessage();
    }
    return error;
}

StorageError MakeStorageError(const ServiceError& error)
{
    StorageError result;
    // Only a captured, non-empty body is parsed; an empty body or a non-server status copies the
    // service code and message unchanged.
    if (IsServerErrorStatus(error.status) && !error.message.empty()) {
        tinyxml2::XMLDocument document;
        const tinyxml2::XMLError parsed = document.Parse(error.message.data(), error.message.size());
        const tinyxml2::XMLElement* root = document.RootElement();
        if (parsed != tinyxml2::XML_SUCCESS) {
            result.code = "ParseXMLError:" + std::to_string(static_cast<int>(parsed));
            result.message = tinyxml2::XMLDocument::ErrorIDToName(parsed);
        } else if (root != nullptr && std::string(root->Name()).compare(0, 5, "Error") == 0) {
            result.code = ChildText(root, "Code");
            result.message = ChildText(root, "Message");
            result.requestId = ChildText(root, "RequestId");
            result.hostId = ChildText(root, "HostId");
        } else {
            result.code = "ParseXMLError";
            result.message = "Xml format invalid, root node name is not Error. the content is:\n" + error.message;
        }
    } else {
        result.code = error.code;
        result.message = error.message;
    }
    // Falls back to the x-oss-request-id response header when the XML had no RequestId or no XML
    // was parsed; the case-insensitive map matches any spelling of the name.
    if (result.requestId.empty()) {
        const auto it = error.headers.find("x-oss-request-id");
        if (it != error.headers.end())
            result.requestId = it->second;
    }
    return result;
}

std::int64_t ParseIso8601Utc(const std::string& text)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, fraction = 0;
    // All seven fields are required, including the fractional part, so a time without ".fraction"
    // returns -1; the fraction is read but does not enter the result.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%dZ", &year, &month, &day, &hour, &minute, &second,
                    &fraction) != 7)
        return -1;
    // Out-of-range fields would silently roll over into a wrong but plausible time.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 60)
        return -1;
    // Example: "1970-01-02T00:00:01.000Z" gives one day of 86400 seconds plus 1 second, so 86401.
    // A second of 60 passes the range check.
    const std::int64_t seconds = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
                                 hour * 3600 + minute * 60 + second;
    // Times before 1970 come out negative and are reported as -1, the same as a bad format.
    return seconds < 0 ? -1 : seconds;
}

}  // namespace OSS
}  // namespace CloudStore
