/*
 * Keeps the process-wide log level and output function, sets them from an environment variable,
 * and formats and writes log lines. SdkLogEnabled tests a level against the configured one. SdkLog
 * then builds the line and hands it to the output, but checks only that an output exists and that
 * the level is in range.
 */
#include "SdkLog.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <thread>

namespace CloudStore {
namespace OSS {

namespace {

int g_level = LOG_OFF;
LogOutput g_output;

// Indexed by LogLevel value, so both tables must keep the enum's order from off to all.
const char* const LEVEL_NAMES[] = {"off", "fatal", "error", "warn", "info", "debug", "trace", "all"};
const char* const LEVEL_TAGS[] = {"[OFF]", "[FATAL]", "[ERROR]", "[WARN]", "[INFO]", "[DEBUG]", "[TRACE]", "[ALL]"};

void WriteToStandardError(int, const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

std::tm LocalTime(std::time_t seconds)
{
    std::tm result{};
#ifdef _WIN32
    localtime_s(&result, &seconds);
#else
    localtime_r(&seconds, &result);
#endif
    return result;
}

}  // namespace

int ConfiguredLogLevel()
{
    return g_level;
}

const LogOutput& CurrentLogOutput()
{
    return g_output;
}

void SetLogState(int level, LogOutput output)
{
    g_level = level;
    g_output = std::move(output);
}

void SetupLoggingFromEnvironment()
{
    // Reset first, so an unset or unknown value leaves logging off instead of keeping an earlier
    // setting.
    SetLogState(LOG_OFF, nullptr);
    const char* value = std::getenv("OSS_SDK_LOG_LEVEL");
    if (value == nullptr)
        return;
    std::string text = value;
    const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    text.erase(text.begin(), std::find_if(text.begin(), text.end(), notSpace));
    text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (int level = LOG_OFF; level <= LOG_ALL; ++level) {
        if (text == LEVEL_NAMES[level]) {
            SetLogState(level, WriteToStandardError);
            return;
        }
    }
}

bool SdkLogEnabled(int level)
{
    // Level 0 never passes, and any other level passes only when it is at or below the configured
    // one. With warn (3) configured, error (2) passes and info (4) does not.
    return g_output && level > LOG_OFF && level <= g_level;
}

void SdkLog(int level, const char* component, const char* format, ...)
{
    if (!g_output || level < LOG_OFF || level > LOG_ALL)
        return;

    // Messages longer than 2048 characters are cut there, and a formatting error leaves the
    // message text empty.
    char message[2049];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    std::string text = written < 0 ? std::string() : std::string(message);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();

    const auto now = std::chrono::system_clock::now();
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    const std::tm local = LocalTime(std::chrono::system_clock::to_time_t(now));
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S.", &local);
    char millisText[8];
    std::snprintf(millisText, sizeof millisText, "%03d", static_cast<int>(millis));

    std::ostringstream thread;
    thread << std::this_thread::get_id();

    // The line takes the form of bracketed local time with milliseconds, level tag, component and
    // thread id, then the text and a single newline, since trailing newlines were stripped above.
    std::string line = std::string("[") + stamp + millisText + "]" + LEVEL_TAGS[level] + "[" + component +
                       "]" + "[" + thread.str() + "]" + text + "\n";
    g_output(level, line);
}

}  // namespace OSS
}  // namespace CloudStore
