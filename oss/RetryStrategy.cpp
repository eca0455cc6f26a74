#include "RetryStrategy.h"

#include <algorithm>
#include <cstdint>

#include "HttpTypes.h"

using CloudStore::OSS::CURL_STATUS_BASE;
using CloudStore::OSS::ServiceError;

bool DefaultRetryStrategy::RetryAllowed(const ServiceError& error, int attempt) const
{
    if (attempt >= maxRetries_)
        return false;
    const int status = error.status;
    if (status == 403 && error.message.find("RequestTimeTooSkewed") != std::string::npos)
        return true;
    if (status >= 500 && status <= 598)
        return true;
    switch (status - CURL_STATUS_BASE) {
    case 7:   // could not connect
    case 18:  // partial file
    case 23:  // write error
    case 28:  // time-out, including the stall abort
    case 52:  // got nothing
    case 55:  // send error
    case 56:  // receive error
        return true;
    default:
        return false;
    }
}

std::int32_t DefaultRetryStrategy::RetryDelayMs(const ServiceError&, int attempt) const
{
    if (attempt < 0 || scale_ <= 0)
        return 0;
    // Saturates instead of shifting past 32 bits, which a strategy allowing many retries would reach.
    const std::int64_t delay = attempt >= 31 ? INT32_MAX : static_cast<std::int64_t>(scale_) << attempt;
    return static_cast<std::int32_t>(std::min<std::int64_t>(delay, INT32_MAX));
}
