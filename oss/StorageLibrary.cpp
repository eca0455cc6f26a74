/*
 * Sets up and tears down process-wide state. The g_started flag turns repeated starts or stops
 * into no-ops, and stop undoes start in reverse order.
 */
#include "StorageLibrary.h"

#include <curl/curl.h>

#include "SdkLog.h"

namespace CloudStore {
namespace OSS {

namespace {
bool g_started = false;
}

void StartStorageLibrary()
{
    if (g_started)
        return;
    SetupLoggingFromEnvironment();
    curl_global_init(CURL_GLOBAL_ALL);
    g_started = true;
}

void StopStorageLibrary()
{
    if (!g_started)
        return;
    curl_global_cleanup();
    SetLogState(LOG_OFF, nullptr);
    g_started = false;
}

}  // namespace OSS
}  // namespace CloudStore
