/*
 * Tests the fetch command. ParseFetchArguments turns a command line into FetchOptions, taking
 * endpoint and bucket from given defaults unless options override them. RunFetch downloads an
 * object from the test emulator into the output file, writing status to one stream and progress
 * and errors to the other. The run fixture starts the storage library once per suite. Before each
 * test it checks that an emulator port is known, clears injected faults and pre-writes the output
 * file, so tests can see that failures keep it and that no ".part" file remains.
 */
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "Emulator.h"
#include "Fetch.h"
#include "FetchOptions.h"
#include "StorageLibrary.h"

using namespace StorageFetch;
using CloudStore::OSS::ClientConfig;
using CloudStore::OSS::Testing::Emulator;

namespace {

const char* const KEY_ID = "BIPA7hBd9PxJ7iTz4rBq8Zf0";
const char* const KEY_SECRET = "Zr4mQ8wXc2Ln6TbV0ydK9sPe3HfJ7u";

// Reads in binary mode, and a missing file gives an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path)
{
    // True when the path can be opened for reading.
    return std::ifstream(path).good();
}

}  // namespace

TEST(StorageFetchArguments, CommandLines)
{
    struct Case {
        std::vector<const char*> args;
        bool ok;
        const char* endpoint;
        const char* bucket;
        const char* key;
        const char* out;
    };
    // Two positionals use the defaults, and options override them. "--" ends option parsing, so
    // "-k" is a key. Too few or too many positionals, an option missing its value, or an unknown
    // option all fail with a message.
    const Case cases[] = {
        {{"storage-fetch", "k", "o"}, true, "default.test", "bvpublish", "k", "o"},
        {{"storage-fetch", "--endpoint", "127.0.0.1:9", "--bucket", "other", "a/b", "o"}, true, "127.0.0.1:9",
         "other", "a/b", "o"},
        {{"storage-fetch", "--", "-k", "o"}, true, "default.test", "bvpublish", "-k", "o"},
        {{"storage-fetch", "k"}, false, "", "", "", ""},
        {{"storage-fetch", "k", "o", "extra"}, false, "", "", "", ""},
        {{"storage-fetch", "--endpoint"}, false, "", "", "", ""},
        {{"storage-fetch", "--colour", "k", "o"}, false, "", "", "", ""},
    };
    for (const Case& c : cases) {
        FetchOptions options;
        std::string error;
        const bool ok = ParseFetchArguments(static_cast<int>(c.args.size()), c.args.data(), "default.test",
                                            "bvpublish", options, error);
        EXPECT_EQ(ok, c.ok) << c.args.size();
        if (ok) {
            EXPECT_EQ(options.endpoint, c.endpoint);
            EXPECT_EQ(options.bucket, c.bucket);
            EXPECT_EQ(options.key, c.key);
            EXPECT_EQ(options.outFile, c.out);
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

class StorageFetchRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() { CloudStore::OSS::StartStorageLibrary(); }
    static void TearDownTestSuite() { CloudStore::OSS::StopStorageLibrary(); }

    void SetUp() override
    {
        // Without a port the emulator cannot be reached, so each run test stops here.
        ASSERT_NE(Emulator::Port(), 0) << "NORVANTIS_EMULATOR_PORT_FILE names no port";
        ASSERT_TRUE(Emulator::ClearFaults());
        options.endpoint = Emulator::Endpoint();
        options.bucket = "bvpublish";
        options.outFile = "storage_fetch_test.out";
        // Known old contents let each test tell whether the file was replaced.
        std::ofstream(options.outFile, std::ios::binary) << "previous contents";
    }
    void TearDown() override { std::remove(options.outFile.c_str()); }

    int Run()
    {
        // Both streams are cleared so each Run's output is checked on its own.
        out.str("");
        err.str("");
        return RunFetch(options, KEY_ID, KEY_SECRET, ClientConfig(), out, err);
    }

    FetchOptions options;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(StorageFetchRun, DownloadReplacesTheOutputFile)
{
    const std::string content(200000, 'z');
    ASSERT_TRUE(Emulator::PutObject("bvpublish", "9.5NOrvantisIE/config.zip", content));
    options.key = "9.5NOrvantisIE/config.zip";
    EXPECT_EQ(Run(), FETCH_OK) << err.str();
    EXPECT_EQ(ReadFile(options.outFile), content);
    EXPECT_FALSE(Exists(options.outFile + ".part"));
    // The byte count goes to the out stream, while the "100%" progress goes to err.
    EXPECT_NE(out.str().find("saved 200000 bytes"), std::string::npos) << out.str();
    EXPECT_NE(err.str().find("100%"), std::string::npos) << "progress missing: " << err.str();
}

TEST_F(StorageFetchRun, EmptyObjectGivesEmptyFile)
{
    ASSERT_TRUE(Emulator::PutObject("bvpublish", "9.5NOrvantisIE/empty.ini", ""));
    options.key = "9.5NOrvantisIE/empty.ini";
    EXPECT_EQ(Run(), FETCH_OK) << err.str();
    EXPECT_TRUE(Exists(options.outFile));
    // The pre-written file must end up empty, not keep its old contents.
    EXPECT_EQ(ReadFile(options.outFile), "");
}

TEST_F(StorageFetchRun, FailuresNameTheirSideAndKeepTheOldFile)
{
    struct Case {
        const char* endpoint;  // null: the emulator
        const char* key;
        const char* fault;
        const char* expected[3];
    };
    // A missing key fails the existence check with the service's NoSuchKey. An unresolvable host
    // is a network error. The wrong_crc fault makes the data check fail while still reporting a
    // request id. A leading '/' is caught by the argument checks.
    const Case cases[] = {
        {nullptr, "9.5NOrvantisIE/missing.zip", nullptr,
         {"existence check failed", "code:       NoSuchKey", "problem in: the storage service"}},
        {"nowhere.invalid", "9.5NOrvantisIE/base.zip", nullptr,
         {"ClientError:200006", "problem in: the network", "Couldn't resolve host name."}},
        {nullptr, "9.5NOrvantisIE/base.zip", R"({"wrong_crc": true})",
         {"ClientError:100001", "problem in: the data", "request id: "}},
        {nullptr, "/rooted", nullptr, {"ValidateError", "The object key is invalid.", "problem in: the arguments"}},
    };
    ASSERT_TRUE(Emulator::PutObject("bvpublish", "9.5NOrvantisIE/base.zip", std::string(5000, 'b')));
    for (const Case& c : cases) {
        // A null endpoint selects the emulator.
        options.endpoint = c.endpoint != nullptr ? c.endpoint : Emulator::Endpoint();
        options.key = c.key;
        if (c.fault != nullptr) {
            ASSERT_TRUE(Emulator::PutFault("bvpublish", c.key, c.fault));
        }
        EXPECT_EQ(Run(), FETCH_STORAGE_FAILED) << c.key;
        for (const char* text : c.expected)
            EXPECT_NE(err.str().find(text), std::string::npos) << text << " missing in:\n" << err.str();
        // Every failure keeps the old file and leaves no partial download behind.
        EXPECT_EQ(ReadFile(options.outFile), "previous contents");
        EXPECT_FALSE(Exists(options.outFile + ".part"));
        // Faults are cleared so that one case's fault cannot reach the next.
        Emulator::ClearFaults();
    }
}
