/*
 * Checks IClient::InstallPackage on a single archive in four states, using a table of cases:
 * missing, a valid dependency zip, not a zip, and locked by another handle. Each case sets the
 * client's step count and starting percent, then calls InstallPackage. It compares the returned
 * flag, the new percent, the progress values posted to the MessageSink, and whether the archive's
 * web\index.html was unpacked.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "oss/iclient.h"
#include "tests/support/message_sink.h"
#include "tests/support/scratch.h"

namespace {

enum class Package { Missing, Valid, NotAZip, HeldByAnotherProgram };

struct UnpackCase {
    const char* name;
    Package package;
    int stepCount;
    int percentBefore;
    bool result;
    int percentAfter;
    std::vector<int> posted;
};

TEST(InstallPackage, UnpacksOrSkipsAndAdvancesTheBar) {
    // The valid archive comes from the file named by this variable; the test stops here when that
    // gives an empty string.
    const std::string depend = ReadWholeFile(std::getenv("NORVANTIS_WORKER_DEPEND_ZIP"));
    ASSERT_FALSE(depend.empty());
    // From the rows: five steps move the bar from 64 to 66, and six steps move it from 66 to 67,
    // whether the unpack succeeds or fails. Only success posts the new value.
    const UnpackCase cases[] = {
        // A package that was never downloaded counts as installed and moves nothing.
        {"missing", Package::Missing, 5, 64, true, 64, {}},
        {"valid, five steps", Package::Valid, 5, 64, true, 66, {66}},
        {"valid, six steps", Package::Valid, 6, 66, true, 67, {67}},
        // A failed extraction still takes its share of the bar, but posts nothing.
        {"not a zip", Package::NotAZip, 5, 64, false, 66, {}},
        // Present but unreadable is a failure, not a package to skip.
        {"held by another program", Package::HeldByAnotherProgram, 5, 64, false, 66, {}},
    };
    for (const UnpackCase& test : cases) {
        SCOPED_TRACE(test.name);
        // Each case gets a fresh folder, so an archive or output left by one case cannot decide
        // the next.
        const std::string folder = FreshFolder("package");
        const std::string zip = folder + "/package.zip";
        if (test.package == Package::Valid || test.package == Package::HeldByAnotherProgram)
            WriteWholeFile(zip, depend);
        if (test.package == Package::NotAZip) WriteWholeFile(zip, "this is not a zip archive");
        MessageSink sink;
        IClient client;
        client.stepCount = test.stepCount;
        client.percent = test.percentBefore;
        bool result;
        if (test.package == Package::HeldByAnotherProgram) {
            // Share mode 0 asks for exclusive access, so while this handle is open any other open
            // of the archive fails with a sharing violation.
            const HANDLE held = CreateFileA(zip.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(held, INVALID_HANDLE_VALUE);
            result = client.InstallPackage(zip.c_str(), (folder + "\\out").c_str());
            // The handle is closed only after the call, so the lock covers the whole extraction
            // attempt.
            CloseHandle(held);
        } else {
            result = client.InstallPackage(zip.c_str(), (folder + "\\out").c_str());
        }
        EXPECT_EQ(result, test.result);
        EXPECT_EQ(client.percent, test.percentAfter);
        EXPECT_EQ(sink.TakeProgress(), test.posted);
        EXPECT_EQ(Exists(folder + "\\out\\web\\index.html"), test.package == Package::Valid);
        RemoveTree(folder);
    }
}

}  // namespace
