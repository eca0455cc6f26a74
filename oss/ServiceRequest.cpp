/*
 * Gives every request a default response sink that makes a new in-memory string stream on each
 * call.
 */
#include "ServiceRequest.h"

#include <sstream>

namespace CloudStore {
namespace OSS {

ServiceRequest::ServiceRequest()
    : responseStreamFactory_([] { return std::make_shared<std::stringstream>(); })
{
}

}  // namespace OSS
}  // namespace CloudStore
