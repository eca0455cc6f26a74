#include "ClientConfig.h"

namespace CloudStore {
namespace OSS {

// Sets a fixed user agent and a default retry strategy. Setting retryStrategy to null makes
// SendWithRetries try only once.
ClientConfig::ClientConfig()
    : userAgent(std::string("storage-client-cpp/") + "1.0.0" + " (" + "Windows" + ")"),
      retryStrategy(std::make_shared<DefaultRetryStrategy>(300, 3))
{
}

}  // namespace OSS
}  // namespace CloudStore
