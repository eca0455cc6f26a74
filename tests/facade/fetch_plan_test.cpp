// The package fetches and the clean-up of the downloads, on their own and over a generated release.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "app/install_messages.h"
#include "app/installer_settings.h"
#include "facade_test_support.h"
#include "oss/iclient.h"
#include "tests/support/message_sink.h"
#include "tests/support/scratch.h"

using namespace facade_test;

namespace {

// Suffix the facade appends to an object path when it logs a missing package;
// EmptyRuntimeNameFailsAsMissing compares against it.
const char kMissing[] = ",\xCE\xC4\xBC\xFE\xB2\xBB\xB4\xE6\xD4\xDA";  // ",文件不存在" in GBK

class FetchPlan : public testing::Test {
protected:
    // Each test gets its own staging folder, log folder and remote folder named after the test, so
    // files and objects of one test never meet another's.
    void SetUp() override {
        ASSERT_FALSE(Emulator::Endpoint().empty()) << "the storage emulator is not running";
        settings_.companyCode = "620188";
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        // The stagingtemp subfolder is created here because the fetches write their packages into
        // it.
        settings_.stagingFolder = FreshFolder("plan_" + name) + "\\stagingtemp";
        CreateDirectoryA(settings_.stagingFolder.c_str(), nullptr);
        // Opened before the client acts, so every install-log line the test causes lands in this
        // capture.
        log_ = std::make_unique<LogCapture>(FreshFolder("plan_log_" + name));
        client_.CreateStorageClient(Emulator::Endpoint());
        client_.remoteFolder = "facade-plan/" + name;
    }

    // The settings are one shared instance, so values left by earlier tests persist unless SetUp
    // overwrites them.
    InstallerSettings& settings_ = InstallerSettings::Instance();
    MessageSink sink_;
    std::unique_ptr<LogCapture> log_;
    IClient client_;
};

TEST_F(FetchPlan, PackagesComeFromTheirFoldersAnnouncedByTheirSteps) {
    struct Case {
        bool (IClient::*fetch)(const char*);
        const char* folder;
        int step;
    };
    // Member pointers let one loop run both fetches, each with its remote subfolder and step
    // number.
    const Case cases[] = {{&IClient::FetchRuntimePackage, "/fix/", STEP_DOWNLOAD_RUNTIME},
                          {&IClient::FetchQuantPackage, "/quant/", STEP_DOWNLOAD_QUANT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        // The sizes differ by the step, so the two packages' bytes differ too.
        const std::string bytes = PatternBytes(70000 + c.step);
        ASSERT_TRUE(Emulator::PutObject(client_.remoteFolder + c.folder + "pkg.zip", bytes));
        EXPECT_TRUE((client_.*c.fetch)("pkg.zip"));
        EXPECT_EQ(ReadWholeFile(settings_.stagingFolder + "\\pkg.zip"), bytes);
        const auto messages = sink_.Take();
        ASSERT_GE(messages.size(), 2u);
        // The step announcement comes first and carries the step number in LPARAM; every later
        // message must be progress.
        EXPECT_EQ(messages.front(), std::make_pair(static_cast<UINT>(WM_INSTALL_STEP), static_cast<LPARAM>(c.step)));
        for (size_t i = 1; i < messages.size(); ++i) EXPECT_EQ(messages[i].first, static_cast<UINT>(WM_INSTALL_PROGRESS));
    }
    EXPECT_TRUE(log_->Texts().empty());
}

TEST_F(FetchPlan, EmptyRuntimeNameFailsAsMissing) {
    // What the worker forms from an empty curVersion.
    EXPECT_FALSE(client_.FetchRuntimePackage(".zip"));
    // Only the step is announced: no bytes arrive, so no progress follows.
    EXPECT_EQ(sink_.Take(), (std::vector<std::pair<UINT, LPARAM>>{{WM_INSTALL_STEP, STEP_DOWNLOAD_RUNTIME}}));
    EXPECT_EQ(log_->Texts(), std::vector<std::string>{client_.remoteFolder + "/fix/.zip" + kMissing});
    // A failed fetch does not count as a download.
    EXPECT_EQ(client_.downloadsDone, 0);
}

TEST_F(FetchPlan, CleanUpRemovesTheDownloadsOnly) {
    const std::string& staging = settings_.stagingFolder;
    // Setting curVersion makes "9.5.3.zip" one of the download names to delete.
    std::strcpy(client_.curVersion, "9.5.3");
    for (const char* name : {"summary.ini", "depend.zip", "base.zip", "config.zip", "9.5.3.zip", ".zip", "update.ini",
                             "other.zip", "norvantis v9.5.exe"}) {
        WriteWholeFile(staging + "\\" + name, name);
    }
    CreateDirectoryA((staging + "\\config").c_str(), nullptr);
    // A download name inside a subfolder must survive: the clean-up touches only the staging
    // folder's own entries.
    WriteWholeFile(staging + "\\config\\base.zip", "unpacked, not downloaded");

    client_.CleanDownloads();
    for (const char* gone : {"summary.ini", "depend.zip", "base.zip", "config.zip", "9.5.3.zip", ".zip"}) {
        EXPECT_FALSE(Exists(staging + "\\" + gone)) << gone;
    }
    for (const char* kept : {"update.ini", "other.zip", "norvantis v9.5.exe", "config\\base.zip"}) {
        EXPECT_TRUE(Exists(staging + "\\" + kept)) << kept;
    }
    // A second clean-up with nothing left to delete passes silently.
    client_.CleanDownloads();
    EXPECT_TRUE(Exists(staging + "\\update.ini"));
}

// A whole download plan over the release that make_release.py wrote into the emulator's root.
TEST_F(FetchPlan, GeneratedReleaseWithQuant) {
    client_.remoteFolder = "facade-release";
    // The emulator keeps objects as files under its root, so the expected bytes are read straight
    // from disk.
    const std::string release = Emulator::Root() + "/bvpublish/facade-release";
    ASSERT_TRUE(Exists(release + "/summary.ini")) << "the release generator did not run";

    ASSERT_TRUE(client_.ReadReleaseSummary());
    EXPECT_EQ(client_.cfgTime, 20261212183000LL);
    EXPECT_STREQ(client_.curVersion, "9.5.7");
    EXPECT_STREQ(client_.quantVersion, "q6");
    // Six steps because the summary names a quant package; without one the count stays at five.
    EXPECT_EQ(client_.stepCount, 6);
    EXPECT_EQ(sink_.TakeProgress().back(), 16);

    // Each download's values run from where its share starts to where it ends; under 6 steps the
    // first share starts at 13, below the 16 the summary reached under 5.
    const std::string staging = settings_.stagingFolder;
    struct Step {
        const char* localName;
        const char* objectPath;
        int first;
        int last;
    };
    // The bounds are multiples of 80/6 rounded down: for example, 2 × 80/6 = 26.67 gives 26, as
    // 80/5 gives the 16 above.
    const Step steps[] = {{"/base.zip", "/base.zip", 13, 26},
                          {"/config.zip", "/config.zip", 26, 40},
                          {"/9.5.7.zip", "/fix/9.5.7.zip", 40, 53},
                          {"/q6.zip", "/quant/q6.zip", 53, 66}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.localName);
        // Drops the leading '/' to get the bare package name the fetch methods take.
        const std::string name = step.localName + 1;
        // The second character of the object path picks the call: 'f' for /fix/, 'q' for /quant/,
        // otherwise a plain download of the full object path into the staging file.
        if (step.objectPath[1] == 'f') {
            ASSERT_TRUE(client_.FetchRuntimePackage(name.c_str()));
        } else if (step.objectPath[1] == 'q') {
            ASSERT_TRUE(client_.FetchQuantPackage(name.c_str()));
        } else {
            ASSERT_TRUE(client_.DownloadObject((client_.remoteFolder + step.objectPath).c_str(),
                                               (staging + step.localName).c_str()));
        }
        EXPECT_EQ(ReadWholeFile(staging + step.localName), ReadWholeFile(release + step.objectPath));
        const std::vector<int> values = sink_.TakeProgress();
        ASSERT_FALSE(values.empty());
        EXPECT_EQ(values.front(), step.first);
        EXPECT_EQ(values.back(), step.last);
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    }
    // Five downloads: the summary and the four packages.
    EXPECT_EQ(client_.downloadsDone, 5);
    EXPECT_TRUE(log_->Texts().empty());

    client_.CleanDownloads();
    for (const auto& step : steps) EXPECT_FALSE(Exists(staging + step.localName)) << step.localName;
    EXPECT_FALSE(Exists(staging + "\\summary.ini"));
}

}  // namespace
