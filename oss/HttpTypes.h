#pragma once

namespace CloudStore {
namespace OSS {

enum class Scheme { Http = 0, Https = 1 };

enum class Method { Get = 0, Head, Post, Put, Delete, Connect, Options, Patch, Trace };

const char* SchemeText(Scheme scheme);
const char* MethodText(Method method);

// A libcurl failure n is reported as the status CURL_STATUS_BASE + n.
constexpr int CURL_STATUS_BASE = 200000;
// Status given to a response whose body fails the CRC-64 comparison.
constexpr int CRC_MISMATCH_STATUS = 100001;

}  // namespace OSS
}  // namespace CloudStore
