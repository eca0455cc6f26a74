/*
 * Maps Scheme and Method values to their text forms.
 */
#include "HttpTypes.h"

namespace CloudStore {
namespace OSS {

const char* SchemeText(Scheme scheme)
{
    // Any value other than Https gives "http".
    return scheme == Scheme::Https ? "https" : "http";
}

const char* MethodText(Method method)
{
    // The order must match the Method enum, because the enum value is used as the index.
    static const char* const texts[] = {"GET",     "HEAD",    "POST",  "PUT",  "DELETE",
                                        "CONNECT", "OPTIONS", "PATCH", "TRACE"};
    const auto index = static_cast<unsigned>(method);
    // An out-of-range value falls back to "GET".
    return index < sizeof texts / sizeof texts[0] ? texts[index] : "GET";
}

}  // namespace OSS
}  // namespace CloudStore
