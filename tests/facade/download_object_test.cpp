// IClient::DownloadObject against the storage emulator, and the arithmetic and log line around it.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/install_messages.h"
#include "facade_test_support.h"
#include "install/install_log.h"
#include "oss/download_failure_line.h"
#include "oss/iclient.h"
#include "tests/support/message_sink.h"
#include "tests/support/scratch.h"

using namespace facade_test;

namespace {

// One row holds the bar's step count, the downloads finished before this one, the bytes reported
// so far, the total and the percentage expected.
struct ProgressCase {
    int stepCount;
    int downloadsDone;
    std::int64_t transferred;
    std::int64_t total;
    int expected;
};

TEST(DownloadProgress, PercentOfTheWholeBar) {
    // The rows fit percent = 80 * (downloadsDone + transferred / total) / stepCount, truncated.
    // For example, 6 steps with 2 done and 100 of 100 gives 80 * 3 / 6 = 40. With 5 steps and 1 of
    // 3 bytes, 16 / 3 truncates to 5.
    const ProgressCase cases[] = {
        {5, 0, 0, 100, 0},       {5, 0, 100, 100, 16},    {5, 1, 0, 100, 16},   {5, 1, 100, 100, 32},
        {5, 3, 100, 100, 64},    {6, 1, 0, 100, 13},      {6, 1, 100, 100, 26}, {6, 2, 100, 100, 40},
        {6, 4, 100, 100, 66},    {5, 0, 1, 3, 5},         {6, 0, 99, 100, 13},
        // Beyond 2 GiB the 64-bit counts must not overflow on the way to the percentage.
        {5, 2, 3'000'000'000, 6'000'000'000, 40},
    };
    MessageSink sink;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "stepCount " << c.stepCount << ", downloadsDone " << c.downloadsDone
                                        << ", " << c.transferred << "/" << c.total);
        IClient client;
        client.stepCount = c.stepCount;
        client.downloadsDone = c.downloadsDone;
        // 77 matches no expected value, so each row's result is a change and must be posted
        // exactly once.
        client.percent = 77;
        ReportDownloadProgress(1, c.transferred, c.total, &client);
        EXPECT_EQ(client.percent, c.expected);
        EXPECT_EQ(sink.TakeProgress(), std::vector<int>{c.expected});
    }
}

TEST(DownloadProgress, PostsTheFirstValueOfADownloadThenOnlyChanges) {
    MessageSink sink;
    IClient client;
    client.stepCount = 5;
    client.downloadsDone = 1;
    client.percent = 16;  // where the previous download ended
    // Starting from 16, transferred 0 gives 16 and is posted as the download's first value. 1 and
    // 2 still give 16 and are not posted. 50 gives 24, 51 stays at 24, and 100 gives 32.
    for (std::int64_t transferred : {0, 1, 2, 50, 51, 100}) {
        ReportDownloadProgress(1, transferred, 100, &client);
    }
    EXPECT_EQ(sink.TakeProgress(), (std::vector<int>{16, 24, 32}));
}

TEST(DownloadProgress, UnknownLengthPostsNothing) {
    MessageSink sink;
    IClient client;
    client.stepCount = 5;
    client.percent = 9;
    // A total of -1 or 0 means the length is unknown. Nothing is posted and percent keeps its old
    // value.
    ReportDownloadProgress(10, 10, -1, &client);
    ReportDownloadProgress(10, 20, 0, &client);
    EXPECT_TRUE(sink.Take().empty());
    EXPECT_EQ(client.percent, 9);
}

TEST(DownloadFailureLine, KeepsCodeAndRequestIdWhenTheMessageIsLong) {
    EXPECT_EQ(FormatDownloadFailureLine("NoSuchKey", "The specified key does not exist.", "5F3A"),
              "Downfile Fail,code:NoSuchKey,message:The specified key does not exist.,requestId:5F3A");
    EXPECT_EQ(FormatDownloadFailureLine("", "", ""), "Downfile Fail,code:,message:,requestId:");
    // CR and LF each become one space, so the failure stays on one log line.
    EXPECT_EQ(FormatDownloadFailureLine("C", "two\r\nlines", "R"), "Downfile Fail,code:C,message:two  lines,requestId:R");

    const std::string longMessage(5000, 'm');
    // The 5000-byte message is cut, but the code and the requestId are kept whole.
    const std::string line = FormatDownloadFailureLine("ServerError:503", longMessage, "REQ-1234");
    EXPECT_LE(line.size(), 2045u);
    EXPECT_GE(line.size(), 2000u);
    EXPECT_EQ(line.rfind("Downfile Fail,code:ServerError:503,message:mmm", 0), 0u);
    // The cut message ends in "...". The 22 characters are "...," plus "requestId:" plus the
    // 8-character id.
    EXPECT_EQ(line.substr(line.size() - 22), "...,requestId:REQ-1234");

    // UTF-8 text from an error document is not cut inside a character.
    std::string utf8Message;
    for (int i = 0; i < 1500; ++i) utf8Message += "\xE6\x96\x87";
    const std::string cut = FormatDownloadFailureLine("E", utf8Message, "R");
    const size_t end = cut.find("...,requestId:R");
    ASSERT_NE(end, std::string::npos);
    // Each character here is three bytes long. A cut on a character boundary therefore leaves a
    // message length divisible by 3.
    EXPECT_EQ((end - std::string("Downfile Fail,code:E,message:").size()) % 3, 0u);

    // Even when the code and requestId alone exceed the limit, the line stays within it.
    const std::string absurd = FormatDownloadFailureLine(std::string(3000, 'c'), "m", std::string(3000, 'r'));
    EXPECT_LE(absurd.size(), 2045u);
}

// One client on the emulator, the dialog's window and the log, for the download tests.
class Download : public testing::Test {
protected:
    // Each test gets its own scratch folder, log capture and object-key prefix named after the
    // test, so tests never see each other's objects.
    void SetUp() override {
        endpoint_ = Emulator::Endpoint();
        ASSERT_FALSE(endpoint_.empty()) << "the storage emulator is not running";
        folder_ = FreshFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
        log_ = std::make_unique<LogCapture>(folder_);
        client_.CreateStorageClient(endpoint_);
        prefix_ = std::string("facade-download/") + testing::UnitTest::GetInstance()->current_test_info()->name();
        // A captureless lambda converts to the function pointer. folderErrors_ is static so the
        // lambda can reach it without a capture.
        g_showFolderError = [](const char*) { ++folderErrors_; };
        folderErrors_ = 0;
    }
    void TearDown() override {
        // Injected faults are cleared after each test so they cannot reach the next test's
        // objects.
        Emulator::ClearFaults();
        g_showFolderError = ShowFolderErrorBox;
    }

    std::string Key(const std::string& name) const { return prefix_ + "/" + name; }

    static inline int folderErrors_ = 0;
    std::string endpoint_;
    std::string folder_;
    std::string prefix_;
    MessageSink sink_;
    std::unique_ptr<LogCapture> log_;
    IClient client_;
};

TEST_F(Download, WritesTheObjectAndFillsItsShareOfTheBar) {
    const std::string first = PatternBytes(3 << 20);
    const std::string second = PatternBytes(200000);
    ASSERT_TRUE(Emulator::PutObject(Key("first.zip"), first));
    ASSERT_TRUE(Emulator::PutObject(Key("second.zip"), second));

    const std::string target = folder_ + "\\out\\first.zip";
    ASSERT_TRUE(client_.DownloadObject(Key("first.zip").c_str(), target.c_str()));
    EXPECT_EQ(ReadWholeFile(target), first);
    EXPECT_EQ(client_.downloadsDone, 1);
    std::vector<int> values = sink_.TakeProgress();
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.back(), 16);
    // With a share of 16, at most 17 distinct values (0 to 16) can be posted. More messages than
    // that would mean posting per chunk of the 3 MiB body.
    EXPECT_LE(values.size(), 17u) << "one message per distinct value, not per chunk";
    for (size_t i = 1; i < values.size(); ++i) EXPECT_LT(values[i - 1], values[i]);

    // The second download starts where the first ended.
    ASSERT_TRUE(client_.DownloadObject(Key("second.zip").c_str(), (folder_ + "\\second.zip").c_str()));
    values = sink_.TakeProgress();
    ASSERT_FALSE(values.empty());
    // The second download starts at or above 16, because downloadsDone already counts the first.
    EXPECT_GE(values.front(), 16);
    EXPECT_EQ(values.back(), 32);
    EXPECT_EQ(client_.downloadsDone, 2);
    EXPECT_EQ(client_.percent, 32);
    EXPECT_TRUE(log_->Texts().empty());
}

TEST_F(Download, MissingObjectLeavesNoTrace) {
    const std::string target = folder_ + "\\new\\missing.zip";
    const std::string key = Key("missing.zip");
    // A missing object leaves no parent folder, posts no progress and is not counted in
    // downloadsDone. Its log line is the key, a comma and a fixed text.
    EXPECT_FALSE(client_.DownloadObject(key.c_str(), target.c_str()));
    EXPECT_FALSE(Exists(folder_ + "\\new"));
    EXPECT_TRUE(sink_.Take().empty());
    EXPECT_EQ(client_.downloadsDone, 0);
    EXPECT_EQ(log_->Texts(), std::vector<std::string>{key + ",\xCE\xC4\xBC\xFE\xB2\xBB\xB4\xE6\xD4\xDA"});
}

TEST_F(Download, FailedGetIsCountedAndLogged) {
    struct Case {
        const char* fault;
        const char* codePrefix;
        const char* messagePrefix;
    };
    const Case cases[] = {
        {R"({"wrong_crc": true})", "ClientError:100001", "Crc64 validation failed. Expected hash:"},
        // The connection drops mid-body on every attempt: a transfer error from libcurl.
        {R"({"reset_after": 1000})", "ClientError:2000", ""},
    };
    int done = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        const std::string key = Key(std::string("broken") + std::to_string(done) + ".zip");
        ASSERT_TRUE(Emulator::PutObject(key, PatternBytes(100000)));
        ASSERT_TRUE(Emulator::PutFault(key, c.fault));
        LogCapture log(folder_);
        EXPECT_FALSE(client_.DownloadObject(key.c_str(), (folder_ + "\\broken.zip").c_str()));
        // Unlike a missing object, a failed transfer is counted in downloadsDone.
        EXPECT_EQ(client_.downloadsDone, ++done);
        const auto texts = log.Texts();
        ASSERT_EQ(texts.size(), 1u);
        const std::string expected = std::string("Downfile Fail,code:") + c.codePrefix;
        EXPECT_EQ(texts[0].rfind(expected, 0), 0u) << texts[0];
        EXPECT_NE(texts[0].find(std::string(",message:") + c.messagePrefix), std::string::npos) << texts[0];
        // requestId appears once, so the failure was logged as a single formatted line.
        EXPECT_EQ(texts[0].find(",requestId:"), texts[0].rfind(",requestId:"));
    }
}

TEST_F(Download, RetryRewritesTheFileFromItsStart) {
    const std::string bytes = PatternBytes(400000);
    ASSERT_TRUE(Emulator::PutObject(Key("retried.zip"), bytes));
    // The connection is reset once after 150000 bytes, and the retry then succeeds.
    ASSERT_TRUE(Emulator::PutFault(Key("retried.zip"), R"({"reset_after": 150000, "reset_count": 1})"));
    const std::string target = folder_ + "\\retried.zip";
    EXPECT_TRUE(client_.DownloadObject(Key("retried.zip").c_str(), target.c_str()));
    EXPECT_EQ(ReadWholeFile(target), bytes);
    EXPECT_EQ(client_.downloadsDone, 1);
    // The bar follows the second attempt from its start again and still ends at the full share.
    const std::vector<int> values = sink_.TakeProgress();
    ASSERT_FALSE(values.empty());
    // The values drop when the retry restarts from zero, so they are not sorted, yet they still
    // end at the full share of 16.
    EXPECT_FALSE(std::is_sorted(values.begin(), values.end()));
    EXPECT_EQ(values.back(), 16);
    EXPECT_TRUE(log_->Texts().empty());
}

TEST_F(Download, ZeroByteObjectReplacesTheLocalFile) {
    ASSERT_TRUE(Emulator::PutObject(Key("empty.zip"), ""));
    const std::string fresh = folder_ + "\\fresh\\empty.zip";
    const std::string stale = folder_ + "\\stale.zip";
    // A stale file is written first to show that the empty object truncates it rather than leaving
    // old bytes behind.
    WriteWholeFile(stale, "left from an earlier run");

    // fresh lies in a folder that does not exist yet, so folder creation is also checked for an
    // empty body.
    EXPECT_TRUE(client_.DownloadObject(Key("empty.zip").c_str(), fresh.c_str()));
    EXPECT_TRUE(client_.DownloadObject(Key("empty.zip").c_str(), stale.c_str()));
    EXPECT_TRUE(Exists(fresh));
    EXPECT_EQ(ReadWholeFile(fresh), "");
    EXPECT_EQ(ReadWholeFile(stale), "");
    EXPECT_EQ(client_.downloadsDone, 2);
    EXPECT_TRUE(log_->Texts().empty());
}

TEST_F(Download, CreatesBackslashFoldersOnly) {
    const std::string bytes = PatternBytes(5000);
    ASSERT_TRUE(Emulator::PutObject(Key("deep.zip"), bytes));

    const std::string deep = folder_ + "\\a\\b\\c\\deep.zip";
    EXPECT_TRUE(client_.DownloadObject(Key("deep.zip").c_str(), deep.c_str()));
    EXPECT_EQ(ReadWholeFile(deep), bytes);

    // GBK folder names reach the file system as the same characters.
    const std::string chinese = folder_ + "\\\xCF\xC2\xD4\xD8\\deep.zip";  // 下载
    EXPECT_TRUE(client_.DownloadObject(Key("deep.zip").c_str(), chinese.c_str()));
    EXPECT_EQ(ReadWholeFile(chinese), bytes);
    // Looked up through the wide API, so a folder created under the wrong code page would not be
    // found.
    EXPECT_NE(GetFileAttributesW((std::wstring(folder_.begin(), folder_.end()) + L"\\\u4E0B\u8F7D").c_str()),
              INVALID_FILE_ATTRIBUTES);

    // After a "/" nothing is created: the file cannot be opened and the write error is logged.
    LogCapture log(folder_);
    const std::string slashed = folder_ + "\\d\\e/deep.zip";
    EXPECT_FALSE(client_.DownloadObject(Key("deep.zip").c_str(), slashed.c_str()));
    // d precedes a backslash and is created. "e/deep.zip" is one component and is not. No box is
    // shown; the failed open is logged once and still counted.
    EXPECT_TRUE(Exists(folder_ + "\\d"));
    EXPECT_FALSE(Exists(folder_ + "\\d\\e"));
    EXPECT_EQ(folderErrors_, 0);
    const auto texts = log.Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind("Downfile Fail,code:ClientError:200023,", 0), 0u) << texts[0];
    EXPECT_EQ(client_.downloadsDone, 3);
}

TEST_F(Download, FolderThatCannotBeMadeIsShownOnceAndFails) {
    ASSERT_TRUE(Emulator::PutObject(Key("blocked.zip"), PatternBytes(1000)));
    WriteWholeFile(folder_ + "\\blocker", "a file where a folder should go");
    // A file named blocker stands where a folder must go. The box shows once, and the failure is
    // logged and counted like a write error.
    EXPECT_FALSE(client_.DownloadObject(Key("blocked.zip").c_str(), (folder_ + "\\blocker\\x\\blocked.zip").c_str()));
    EXPECT_EQ(folderErrors_, 1);
    const auto texts = log_->Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind("Downfile Fail,code:ClientError:200023,", 0), 0u) << texts[0];
    EXPECT_EQ(client_.downloadsDone, 1);
}

TEST_F(Download, WithoutContentLengthTheFileIsWholeAndNoGuessIsPosted) {
    const std::string bytes = PatternBytes(300000);
    ASSERT_TRUE(Emulator::PutObject(Key("unsized.zip"), bytes));
    ASSERT_TRUE(Emulator::PutFault(Key("unsized.zip"), R"({"no_content_length": true})"));
    // percent starts at 3. If it is still 3 afterwards, no progress was computed without a length.
    client_.percent = 3;
    EXPECT_TRUE(client_.DownloadObject(Key("unsized.zip").c_str(), (folder_ + "\\unsized.zip").c_str()));
    EXPECT_EQ(ReadWholeFile(folder_ + "\\unsized.zip"), bytes);
    EXPECT_TRUE(sink_.Take().empty());
    EXPECT_EQ(client_.percent, 3);
    EXPECT_EQ(client_.downloadsDone, 1);
}

TEST_F(Download, WithoutAClientEverythingIsMissing) {
    IClient unconnected;
    const std::string key = Key("any.zip");
    // A client that never had CreateStorageClient called fails with the same log line as a missing
    // object.
    EXPECT_FALSE(unconnected.DownloadObject(key.c_str(), (folder_ + "\\any.zip").c_str()));
    EXPECT_EQ(log_->Texts(), std::vector<std::string>{key + ",\xCE\xC4\xBC\xFE\xB2\xBB\xB4\xE6\xD4\xDA"});
}

}  // namespace
