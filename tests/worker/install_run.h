// Drives whole installation runs against the storage emulator without the dialog: a message-only
// window stands in for it as g_hDialogWnd and records what the run posts.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "oss/iclient.h"
#include "tests/support/message_sink.h"

// One posted message: WM_INSTALL_* and its lParam.
struct Posted {
    UINT message;
    int value;
    bool operator==(const Posted& other) const { return message == other.message && value == other.value; }
};
void PrintTo(const Posted& posted, std::ostream* out);

Posted Step(int code);
Posted Progress(int percent);
Posted Failed(int code);
Posted Done();

// The settings, folders, client and window of one run. The installation folder lies in a scratch
// folder of its own; the registry entries, shortcut and folders the run makes are removed on
// destruction.
class InstallRun {
public:
    // `releaseFolder`: the remote folder of the release in the emulator's bucket.
    explicit InstallRun(const std::string& releaseFolder);
    ~InstallRun();
    InstallRun(const InstallRun&) = delete;
    InstallRun& operator=(const InstallRun&) = delete;

    // PrepareInstallRun, then `beforeWorker` (the staging folder exists then), then the worker on
    // its own thread until it posts WM_INSTALL_DONE or WM_INSTALL_FAILED. False on a time-out.
    bool Run(const std::function<void()>& beforeWorker = {});

    const std::vector<Posted>& Messages() const { return messages_; }
    // The step codes announced, in order.
    std::vector<int> Steps() const;
    // Everything posted from the announcement of `step` on.
    std::vector<Posted> From(int step) const;
    // The progress values posted before the announcement of `step`.
    std::vector<int> ProgressBefore(int step) const;

    const std::string& InstallFolder() const { return install_; }
    const std::string& StagingFolder() const { return staging_; }
    const std::string& DependencyFolder() const { return dependency_; }
    IClient& Client() { return client_; }

private:
    std::string scratch_;
    std::string install_;
    std::string staging_;
    std::string dependency_;
    IClient client_;
    MessageSink sink_;
    std::vector<Posted> messages_;
};

// The texts of the lines of an install log, each checked for its time prefix and CR LF end.
std::vector<std::string> LogTexts(const std::string& path);

// Company code, brand and language of the test runs; the releases name this company.
constexpr const char kCompany[] = "731001";
constexpr const char kBrand[] = "WorkerTest";
constexpr int kLanguage = 2052;
constexpr const char kCur[] = "9.5.1.7";
constexpr const char kQuant[] = "q2.3";
