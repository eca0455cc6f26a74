/*
 * Declares the retry policy interface: RetryAllowed uses an attempt's error and count to decide
 * whether to try again, and RetryDelayMs gives the wait before that retry.
 */
#pragma once

#include <cstdint>

#include "Errors.h"

namespace CloudStore {
namespace OSS {

class RetryStrategy {
public:
    virtual ~RetryStrategy() = default;
    virtual bool RetryAllowed(const ServiceError& error, int attempt) const = 0;
    virtual std::int32_t RetryDelayMs(const ServiceError& error, int attempt) const = 0;
};

}  // namespace OSS
}  // namespace CloudStore

// Retries throttling, server and transient transport failures with doubling waits.
class DefaultRetryStrategy : public CloudStore::OSS::RetryStrategy {
public:
    // With the defaults, attempts 0, 1 and 2 may retry after 300, 600 and 1200 ms; attempt 3
    // reaches maxRetries and stops.
    explicit DefaultRetryStrategy(std::int32_t scaleMs = 300, std::int32_t maxRetries = 3)
        : scale_(scaleMs), maxRetries_(maxRetries)
    {
    }

    bool RetryAllowed(const CloudStore::OSS::ServiceError& error, int attempt) const override;
    std::int32_t RetryDelayMs(const CloudStore::OSS::ServiceError& error, int attempt) const override;

private:
    std::int32_t scale_;
    std::int32_t maxRetries_;
};
