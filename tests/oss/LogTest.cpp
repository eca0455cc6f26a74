/*
 * Tests the SDK logger. StartStorageLibrary reads the level from OSS_SDK_LOG_LEVEL and installs an
 * output only for a recognised name. StopStorageLibrary resets the level to LOG_OFF and removes
 * the output, and a repeated start or stop does nothing more. SetLogState sets the level and sink
 * directly, and SdkLogEnabled gates by level. SdkLog writes a stamped, tagged line, ends it with a
 * single newline and cuts the message at 2048 characters.
 */
#include <cctype>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EnvironmentVariable.h"
#include "SdkLog.h"
#include "StorageLibrary.h"

using namespace CloudStore::OSS;
using CloudStore::OSS::Testing::ScopedEnvironmentVariable;

TEST(StorageLog, LevelFromEnvironment)
{
    struct Case {
        const char* value;  // null: variable absent
        int level;
        bool output;
    };
    // Names match ignoring case and surrounding whitespace, so " Debug\t" is debug, and an
    // explicit "off" still installs an output. An unknown name, an empty value, an inner blank or
    // an absent variable leave the level at LOG_OFF with no output.
    const Case cases[] = {
        {" Debug\t", LOG_DEBUG, true}, {"off", LOG_OFF, true}, {"ALL", LOG_ALL, true},
        {"fatal", LOG_FATAL, true},    {"verbose", LOG_OFF, false}, {"", LOG_OFF, false},
        {"de bug", LOG_OFF, false},    {nullptr, LOG_OFF, false},
    };
    for (const Case& c : cases) {
        ScopedEnvironmentVariable variable("OSS_SDK_LOG_LEVEL", c.value);
        StartStorageLibrary();
        EXPECT_EQ(ConfiguredLogLevel(), c.level) << (c.value ? c.value : "(unset)");
        EXPECT_EQ(static_cast<bool>(CurrentLogOutput()), c.output) << (c.value ? c.value : "(unset)");
        StopStorageLibrary();
        // Each stop must return the state to off, so the next case starts from the same point.
        EXPECT_EQ(ConfiguredLogLevel(), LOG_OFF);
        EXPECT_FALSE(CurrentLogOutput());
    }
}

TEST(StorageLog, StartAndStopTwiceDoNothingMore)
{
    ScopedEnvironmentVariable variable("OSS_SDK_LOG_LEVEL", "warn");
    StartStorageLibrary();
    // The level is changed after the first start. If the second start read "warn" again, the level
    // would no longer be LOG_ERROR.
    SetLogState(LOG_ERROR, CurrentLogOutput());
    StartStorageLibrary();  // already started: the environment is not read again
    EXPECT_EQ(ConfiguredLogLevel(), LOG_ERROR);
    StopStorageLibrary();
    // The second stop must do no harm after the first has already reset the state.
    StopStorageLibrary();
    EXPECT_EQ(ConfiguredLogLevel(), LOG_OFF);
}

TEST(StorageLog, LineFormatAndLevelGate)
{
    std::vector<std::string> lines;
    // The sink collects each line. With LOG_WARN set, warnings and errors pass and info is
    // dropped.
    SetLogState(LOG_WARN, [&lines](int, const std::string& line) { lines.push_back(line); });
    EXPECT_TRUE(SdkLogEnabled(LOG_WARN));
    EXPECT_FALSE(SdkLogEnabled(LOG_INFO));
    // The trailing "\r\n\n" must come out as a single "\n".
    SdkLog(LOG_WARN, "CurlHttpClient", "value %d\r\n\n", 42);
    const std::string longText(3000, 'x');
    SdkLog(LOG_ERROR, "OssClientImpl", "%s", longText.c_str());
    // The sink is reset so that the lambda holding a reference to the local vector is not kept
    // after the test returns.
    SetLogState(LOG_OFF, nullptr);

    ASSERT_EQ(lines.size(), 2u);
    // "[YYYY-MM-DD hh:mm:ss.mmm]" then tag, component, thread id and the message.
    const std::string& line = lines[0];
    // The stamp is 25 characters long, so a longer line has something after it.
    ASSERT_GT(line.size(), 25u);
    const std::string stampShape = "[dddd-dd-dd dd:dd:dd.ddd]";
    for (std::size_t i = 0; i < stampShape.size(); ++i) {
        if (stampShape[i] == 'd')
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(line[i]))) << line;
        else
            EXPECT_EQ(line[i], stampShape[i]) << line;
    }
    const std::string rest = line.substr(stampShape.size());
    const std::string head = "[WARN][CurlHttpClient][";
    ASSERT_EQ(rest.compare(0, head.size(), head), 0) << line;
    const std::size_t close = rest.find(']', head.size());
    ASSERT_NE(close, std::string::npos);
    // At least one character, the thread id, must sit between the opening bracket and the closing
    // one.
    EXPECT_GT(close, head.size()) << "thread id missing";
    EXPECT_EQ(rest.substr(close + 1), "value 42\n");
    // The message is cut to the 2048 characters its buffer holds.
    EXPECT_NE(lines[1].find("[ERROR][OssClientImpl]"), std::string::npos);
    // Exactly 2048 x's followed by a newline must appear, and never 2049.
    EXPECT_NE(lines[1].find(std::string(2048, 'x') + "\n"), std::string::npos);
    EXPECT_EQ(lines[1].find(std::string(2049, 'x')), std::string::npos);
}
