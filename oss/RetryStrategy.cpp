#include "RetryStrategy.h"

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
    if (attempt < 0 || attempt > 30)
        return 0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(scale_) << attempt);
}
