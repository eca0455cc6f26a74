// Reading summary.ini through the facade, and the stamps written at the end of a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "app/installer_settings.h"
#include "facade_test_support.h"
#include "install/install_log.h"
#include "install/package_stem.h"
#include "install/terminal_settings.h"
#include "oss/iclient.h"
#include "tests/support/message_sink.h"
#include "tests/support/scratch.h"

using namespace facade_test;

namespace {

struct SummaryCase {
    const char* name;
    const char* summary;
    std::int64_t cfgTime;
    const char* cur;
    const char* quant;
    int stepCount;
};

// Each case is a summary.ini body and the values expected from it for company 620188. From the
// expectations: cfgTime defaults to 0. A value longer than 20 characters is cut to 20. The time is
// read as a signed 64-bit number after leading spaces, up to the first non-digit. Keys must equal
// the company code exactly, section names match in any case, and an empty or absent quant leaves
// five steps instead of six.
const SummaryCase kSummaries[] = {
    {"quant_named", "[cfgstamp]\r\ntime=20261212\r\n[fixstamp]\r\n620188=9.5.3\r\n[quant]\r\n620188=q9\r\n",
     20261212, "9.5.3", "q9", 6},
    {"quant_empty", "[cfgstamp]\r\ntime=7\r\n[fixstamp]\r\n620188=9.5.3\r\n[quant]\r\n620188=\r\n", 7, "9.5.3", "", 5},
    {"quant_absent", "[fixstamp]\r\n620188=9.5.3\r\n", 0, "9.5.3", "", 5},
    {"long_value_cut", "[fixstamp]\r\n620188=abcdefghijklmnopqrstuvwxy\r\n", 0, "abcdefghijklmnopqrst", "", 5},
    {"time_with_letters", "[cfgstamp]\r\ntime=  -1234abc99\r\n", -1234, "", "", 5},
    {"time_beyond_32_bits", "[cfgstamp]\r\ntime=202612121830450\r\n", 202612121830450LL, "", "", 5},
    {"other_companies_ignored",
     "[fixstamp]\r\n700001=other\r\n6201880=longer\r\n[quant]\r\n700001=q\r\n", 0, "", "", 5},
    {"names_ignore_case", "[FixStamp]\r\n620188=v1\r\n[QUANT]\r\n620188=v2\r\n", 0, "v1", "v2", 6},
    // Names that would leave the staging folder or the remote folder count as absent.
    {"unsafe_cur_parent", "[fixstamp]\r\n620188=..\\..\\x\r\n", 0, "", "", 5},
    {"unsafe_cur_slash", "[fixstamp]\r\n620188=a/b\r\n", 0, "", "", 5},
    {"unsafe_cur_drive", "[fixstamp]\r\n620188=C:x\r\n", 0, "", "", 5},
    {"unsafe_quant_wildcard", "[fixstamp]\r\n620188=ok\r\n[quant]\r\n620188=q*\r\n", 0, "ok", "", 5},
};

class ReleaseSummary : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(Emulator::Endpoint().empty()) << "the storage emulator is not running";
        settings_.companyCode = "620188";
        // Clears installedVersion, which the shared settings may still hold from a SaveUpdateInfo
        // in another test.
        settings_.installedVersion.clear();
        client_.CreateStorageClient(Emulator::Endpoint());
    }

    InstallerSettings& settings_ = InstallerSettings::Instance();
    MessageSink sink_;
    IClient client_;
};

TEST_F(ReleaseSummary, ReadsTheStampsOfThisCompany) {
    for (const auto& c : kSummaries) {
        SCOPED_TRACE(c.name);
        const std::string remote = std::string("facade-summary/") + c.name;
        ASSERT_TRUE(Emulator::PutObject(remote + "/summary.ini", c.summary));
        settings_.stagingFolder = FreshFolder(std::string("summary_") + c.name) + "\\stagingtemp";
        CreateDirectoryA(settings_.stagingFolder.c_str(), nullptr);
        LogCapture log(FreshFolder(std::string("summary_log_") + c.name));
        // A fresh client per case, so no value read for an earlier case can satisfy a later one.
        IClient client;
        client.CreateStorageClient(Emulator::Endpoint());
        client.remoteFolder = remote;

        ASSERT_TRUE(client.ReadReleaseSummary());
        // The summary is stored byte for byte in the staging folder as well as parsed.
        EXPECT_EQ(ReadWholeFile(settings_.stagingFolder + "\\summary.ini"), c.summary);
        EXPECT_EQ(client.cfgTime, c.cfgTime);
        EXPECT_STREQ(client.curVersion, c.cur);
        EXPECT_STREQ(client.quantVersion, c.quant);
        // hasQuant follows whether a quant name survived parsing, so a refused name counts as no
        // quant.
        EXPECT_EQ(client.hasQuant, c.quant[0] != '\0');
        EXPECT_EQ(client.stepCount, c.stepCount);
        // The summary itself is the one download counted.
        EXPECT_EQ(client.downloadsDone, 1);
        EXPECT_EQ(sink_.TakeProgress().back(), 16) << "the summary is downloaded with 5 steps";
        // A refused name is noted for support; a good summary leaves the log alone.
        const auto texts = log.Texts();
        // Refused cases are recognised by their "unsafe" name prefix; each must log exactly one
        // line, and every other case none.
        const bool refused = std::string(c.name).rfind("unsafe", 0) == 0;
        ASSERT_EQ(texts.size(), refused ? 1u : 0u);
        if (refused) {
            EXPECT_EQ(texts[0].rfind("summary.ini: unusable package name in [", 0), 0u) << texts[0];
        }
    }
}

TEST_F(ReleaseSummary, MissingSummaryChangesNothing) {
    settings_.stagingFolder = FreshFolder("summary_missing") + "\\stagingtemp";
    client_.remoteFolder = "facade-summary/nowhere";
    // Preset values show that a failed download leaves these fields as they were.
    client_.cfgTime = 5;
    std::strcpy(client_.curVersion, "kept");
    EXPECT_FALSE(client_.ReadReleaseSummary());
    EXPECT_EQ(client_.cfgTime, 5);
    EXPECT_STREQ(client_.curVersion, "kept");
    // Five is the step count of a client that has read no summary.
    EXPECT_EQ(client_.stepCount, 5);
    EXPECT_EQ(client_.downloadsDone, 0);
    EXPECT_FALSE(client_.hasQuant);
}

// From the cases: empty names, "..", path separators, a drive colon, wildcards, quotes, angle
// brackets, pipes and control characters such as tab or 0x7F are refused. Spaces, single dots,
// dashes and underscores pass.
TEST(PackageStem, RefusesWhatCouldNameAnotherPlace) {
    for (const char* usable : {"9.5.3", "v20261212_fix", "a b", "q-1.2"}) {
        EXPECT_TRUE(IsUsablePackageStem(usable)) << usable;
    }
    for (const char* unusable : {"", "..", "a..b", "x\\y", "x/y", "c:", "a*", "a?", "a\"b", "<a>", "a|b", "a\tb",
                                 "\x7F"}) {
        EXPECT_FALSE(IsUsablePackageStem(unusable)) << unusable;
    }
}

// No emulator is needed here: these tests only write and read local files.
class Stamps : public testing::Test {
protected:
    InstallerSettings& settings_ = InstallerSettings::Instance();
    IClient client_;
};

TEST_F(Stamps, UpdateInfoAsTheProfileWriterLaysItOut) {
    settings_.stagingFolder = FreshFolder("stamps_fresh");
    client_.cfgTime = 202612121830450LL;
    std::strcpy(client_.curVersion, "9.5.3");
    // Into an empty folder the writer lays out [cfgstamp] then [version], with quant empty, and
    // records cur as the installed version.
    client_.SaveUpdateInfo();
    EXPECT_EQ(ReadWholeFile(settings_.stagingFolder + "\\update.ini"),
              "[cfgstamp]\r\ntime=202612121830450\r\n[version]\r\ncur=9.5.3\r\nquant=\r\n");
    EXPECT_EQ(settings_.installedVersion, "9.5.3");

    // A package may already have brought an update.ini: its other content stays.
    settings_.stagingFolder = FreshFolder("stamps_merged");
    // With an existing file, keys already present are replaced in place and new keys join the end
    // of their section. A missing section is appended last, as the expected text shows.
    WriteWholeFile(settings_.stagingFolder + "\\update.ini", "[version]\r\ncur=old\r\nchannel=beta\r\n");
    client_.cfgTime = -3;
    std::strcpy(client_.quantVersion, "q9");
    client_.SaveUpdateInfo();
    EXPECT_EQ(ReadWholeFile(settings_.stagingFolder + "\\update.ini"),
              "[version]\r\ncur=9.5.3\r\nchannel=beta\r\nquant=q9\r\n[cfgstamp]\r\ntime=-3\r\n");
}

TEST_F(Stamps, TerminalSettingsGoIntoTheConfigFolder) {
    settings_.installFolder = FreshFolder("terminal_settings");
    settings_.companyCode = "620188";
    settings_.uiLanguage = 1028;
    CreateDirectoryA((settings_.installFolder + "\\config").c_str(), nullptr);
    // Writes the company code into the .pub file and the UI language into the .pri file, both
    // under config.
    WriteTerminalSettings();
    EXPECT_EQ(ReadWholeFile(settings_.installFolder + "\\config\\norvantis.Default.pub"),
              "[norvantis]\r\npackage=620188\r\n");
    EXPECT_EQ(ReadWholeFile(settings_.installFolder + "\\config\\norvantis.Default.pri"),
              "[norvantis]\r\nlanguage=1028\r\n");

    // Without the config folder (a broken package) nothing is created and nothing fails.
    settings_.installFolder = FreshFolder("terminal_settings_no_config");
    WriteTerminalSettings();
    EXPECT_FALSE(Exists(settings_.installFolder + "\\config"));
}

}  // namespace
