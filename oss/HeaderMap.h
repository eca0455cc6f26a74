#pragma once

#include <map>
#include <string>

namespace CloudStore {
namespace OSS {

// Orders names byte-wise after lower-casing each byte, so lookups ignore case.
struct CaseInsensitiveLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

using HeaderMap = std::map<std::string, std::string, CaseInsensitiveLess>;

}  // namespace OSS
}  // namespace CloudStore
