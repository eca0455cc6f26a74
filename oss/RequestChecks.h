#pragma once

#include <string>

namespace CloudStore {
namespace OSS {

bool BucketNameValid(const std::string& name);
bool ObjectKeyValid(const std::string& key);
bool EndpointHostValid(const std::string& endpoint);
bool IsIpv4Address(const std::string& host);

// Text for a validation number 101000 + row.
std::string ValidationMessage(int number);

}  // namespace OSS
}  // namespace CloudStore
