#pragma once

#include <functional>
#include <string>

namespace CloudStore {
namespace OSS {

enum LogLevel {
    LOG_OFF = 0,
    LOG_FATAL = 1,
    LOG_ERROR = 2,
    LOG_WARN = 3,
    LOG_INFO = 4,
    LOG_DEBUG = 5,
    LOG_TRACE = 6,
    LOG_ALL = 7,
};

using LogOutput = std::function<void(int level, const std::string& line)>;

// Process-wide log state; written by library start and stop only.
int ConfiguredLogLevel();
const LogOutput& CurrentLogOutput();
void SetLogState(int level, LogOutput output);

// Reads OSS_SDK_LOG_LEVEL: a level name (any case, blanks around it allowed)
// switches the standard-error writer on at that level; anything else turns logging off.
void SetupLoggingFromEnvironment();

// Callers check this before formatting a line.
bool SdkLogEnabled(int level);

void SdkLog(int level, const char* component, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;

}  // namespace OSS
}  // namespace CloudStore
