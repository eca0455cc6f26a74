#pragma once

#include <memory>
#include <string>
#include <utility>

#include "Errors.h"
#include "HttpMessage.h"

namespace CloudStore {
namespace OSS {

// Success with a result, or failure with an error; never both.
template <typename Error, typename Result>
class Outcome {
public:
    Outcome() = default;
    explicit Outcome(Result result) : success_(true), result_(std::move(result)) {}
    explicit Outcome(Error error) : success_(false), error_(std::move(error)) {}

    bool IsSuccess() const { return success_; }
    const Error& GetError() const { return error_; }
    const Result& GetResult() const { return result_; }
    Result& GetResult() { return result_; }

private:
    bool success_ = false;
    Error error_{};
    Result result_{};
};

// One attempt or one request loop: the response, or the attempt's error.
using HttpOutcome = Outcome<ServiceError, std::shared_ptr<HttpResponse>>;

template <typename Result>
using RequestOutcome = Outcome<StorageError, Result>;

}  // namespace OSS
}  // namespace CloudStore
