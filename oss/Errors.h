#pragma once

#include <string>

#include "HeaderMap.h"

namespace CloudStore {
namespace OSS {

// What one failed attempt yields.
struct ServiceError {
    int status = 0;
    std::string code;
    std::string message;
    HeaderMap headers;
};

// What the caller of a storage operation reads.
struct StorageError {
    std::string code;
    std::string message;
    std::string requestId;
    std::string hostId;
};

}  // namespace OSS
}  // namespace CloudStore
