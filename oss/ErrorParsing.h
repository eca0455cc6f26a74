#pragma once

#include <cstdint>
#include <string>

#include "Errors.h"
#include "HttpMessage.h"

namespace CloudStore {
namespace OSS {

ServiceError MakeServiceError(const HttpResponse* response);
StorageError MakeStorageError(const ServiceError& error);
// "2026-12-08T13:05:09.000Z" to epoch seconds; -1 when the text has another form.
std::int64_t ParseIso8601Utc(const std::string& text);

}  // namespace OSS
}  // namespace CloudStore
