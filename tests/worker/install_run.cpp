/*
 * Implements InstallRun, the harness that points the installer's shared settings and hooks at a
 * scratch folder, starts the install worker and collects what it posts. The constructor writes the
 * InstallerSettings singleton and replaces g_showFolderError. Run prepares the run, starts the
 * worker and polls the message sink until a final message arrives or time runs out; the query
 * methods then read the recorded messages. The destructor puts the hooks back and removes the
 * registry entries, the shortcut and the scratch folder. Because the settings and hooks are
 * process-wide, two InstallRun objects alive at once would overwrite each other's settings.
 */
#include "install_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

#include "app/install_messages.h"
#include "app/installer_settings.h"
#include "install/folder_swap.h"
#include "install/install_log.h"
#include "install/install_worker.h"
#include "system/console_user_folder.h"
#include "tests/support/scratch.h"

namespace {

// A whole run of downloads and unpacking gets two minutes before Run gives up.
constexpr DWORD kRunTimeoutMs = 120000;

std::string EmulatorPort() {
    const char* portFile = std::getenv("NORVANTIS_EMULATOR_PORT_FILE");
    if (!portFile) return "";
    // The file may end in a line break; for example, "10000\r\n" is trimmed to "10000".
    std::string port = ReadWholeFile(portFile);
    while (!port.empty() && (port.back() == '\n' || port.back() == '\r')) port.pop_back();
    return port;
}

// The sink also sees other window messages; only these four install messages are recorded.
bool IsInstallMessage(UINT message) {
    return message == WM_INSTALL_PROGRESS || message == WM_INSTALL_DONE || message == WM_INSTALL_FAILED ||
           message == WM_INSTALL_STEP;
}

// A run must never stop for a message box: the tests have nobody to answer it.
void FailOnFolderBox(const char* path) { ADD_FAILURE() << "folder creation box for " << path; }

std::string ShortcutPath() {
    std::string desktop;
    GetConsoleUserFolder(16, desktop);
    return desktop + "\\" + kBrand + "v9.5.lnk";
}

void RemoveRegistration() {
    const std::string entry = std::string("Norvantis_") + kCompany + "v9.5";
    // The entry is deleted under both the Wow6432Node path and the plain path. RegDeleteTreeA on
    // an absent key only returns an error, which is ignored.
    RegDeleteTreeA(HKEY_LOCAL_MACHINE,
                   ("SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + entry).c_str());
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, ("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + entry).c_str());
    RegDeleteTreeA(HKEY_CLASSES_ROOT, (std::string("NOrvantis") + kCompany).c_str());
    DeleteFileA(ShortcutPath().c_str());
}

// Numbers each InstallRun's scratch folder (run1, run2 and so on), so several runs in one test
// process get separate folders.
int g_runNumber = 0;

}  // namespace

// Google Test finds this overload when printing Posted values in failed comparisons, so a mismatch
// reads as, for example, "step 6" instead of raw bytes.
void PrintTo(const Posted& posted, std::ostream* out) {
    switch (posted.message) {
    case WM_INSTALL_PROGRESS: *out << "progress " << posted.value; break;
    case WM_INSTALL_DONE: *out << "done"; break;
    case WM_INSTALL_FAILED: *out << "failed " << posted.value; break;
    case WM_INSTALL_STEP: *out << "step " << posted.value; break;
    default: *out << "message " << posted.message << " " << posted.value;
    }
}

Posted Step(int code) { return {WM_INSTALL_STEP, code}; }
Posted Progress(int percent) { return {WM_INSTALL_PROGRESS, percent}; }
Posted Failed(int code) { return {WM_INSTALL_FAILED, code}; }
Posted Done() { return {WM_INSTALL_DONE, 0}; }

// The members are declared in the same order as these initializers, so each one can build on the
// folder before it.
InstallRun::InstallRun(const std::string& releaseFolder)
    : scratch_(FreshFolder("run" + std::to_string(++g_runNumber))),
      install_(scratch_ + "\\NOrvantis"),
      staging_(install_ + "temp"),
      dependency_(scratch_ + "\\NOrvantisDependBaseV9.5") {
    InstallerSettings& settings = InstallerSettings::Instance();
    settings.companyCode = kCompany;
    settings.brandName = kBrand;
    settings.uiLanguage = kLanguage;
    settings.installFolderName = "NOrvantis";
    settings.installFolder = install_;
    settings.stagingFolder = staging_;
    settings.dependencyFolder = dependency_;
    // Cleared so that each run starts with no saved version from an earlier run in the same
    // process.
    settings.installedVersion.clear();
    g_showFolderError = FailOnFolderBox;
    // Removes entries left by an earlier, possibly aborted run, so the registration checks see
    // only what this run writes.
    RemoveRegistration();

    client_.CreateStorageClient("127.0.0.1:" + EmulatorPort());
    client_.remoteFolder = releaseFolder;
}

InstallRun::~InstallRun() {
    // Closed first, so the log file is not held open when the scratch folder is removed below.
    CloseInstallLog();
    g_showFolderError = ShowFolderErrorBox;
    g_renameFolder = RenameFolder;
    // Reset so that a test which left the flag set does not pass it on to the next run.
    g_stagingHoldsOnlyCopy = false;
    RemoveRegistration();
    RemoveTree(scratch_);
}

bool InstallRun::Run(const std::function<void()>& beforeWorker) {
    // Cleared so that the query methods see only this run's messages when Run is called again.
    messages_.clear();
    PrepareInstallRun(client_);
    if (beforeWorker) beforeWorker();
    // Returns false without polling when the worker could not be started.
    if (!StartInstallWorker(client_)) return false;
    const DWORD start = GetTickCount();
    for (;;) {
        // Each Take drains what the sink gathered since the last round; lParam is narrowed to int,
        // which holds the step codes and percents.
        for (const auto& [message, lParam] : sink_.Take())
            if (IsInstallMessage(message)) messages_.push_back({message, static_cast<int>(lParam)});
        if (!messages_.empty() &&
            (messages_.back().message == WM_INSTALL_DONE || messages_.back().message == WM_INSTALL_FAILED)) {
            // As the dialog does when a run fails; a finished run has closed its log itself.
            CloseInstallLog();
            return true;
        }
        // The unsigned DWORD subtraction stays correct even when GetTickCount wraps around.
        if (GetTickCount() - start > kRunTimeoutMs) return false;
        // Sleeps up to 50 ms but wakes early when a message arrives in this thread's queue, so
        // posted messages are picked up promptly.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
}

std::vector<int> InstallRun::Steps() const {
    std::vector<int> steps;
    for (const Posted& posted : messages_)
        if (posted.message == WM_INSTALL_STEP) steps.push_back(posted.value);
    return steps;
}

std::vector<Posted> InstallRun::From(int step) const {
    for (size_t i = 0; i < messages_.size(); ++i)
        if (messages_[i] == Step(step)) return {messages_.begin() + i, messages_.end()};
    return {};
}

std::vector<int> InstallRun::ProgressBefore(int step) const {
    std::vector<int> values;
    for (const Posted& posted : messages_) {
        // If the step is never announced, every progress value is returned.
        if (posted == Step(step)) break;
        if (posted.message == WM_INSTALL_PROGRESS) values.push_back(posted.value);
    }
    return values;
}

std::vector<std::string> LogTexts(const std::string& path) {
    const std::string log = ReadWholeFile(path);
    std::vector<std::string> texts;
    size_t begin = 0;
    while (begin < log.size()) {
        // Every line must end in CR LF; a last line without it is reported and dropped.
        const size_t end = log.find("\r\n", begin);
        if (end == std::string::npos) {
            ADD_FAILURE() << "log line without CR LF: " << log.substr(begin);
            break;
        }
        const std::string line = log.substr(begin, end - begin);
        // "[hh:mm:ss mmm]\t\t"
        const bool prefixed = line.size() >= 16 && line[0] == '[' && line[3] == ':' && line[6] == ':' &&
                              line[9] == ' ' && line[13] == ']' && line[14] == '\t' && line[15] == '\t';
        // For example, "[09:05:07 042]\t\tText" passes: bracket at 0, colons at 3 and 6, space at
        // 9, closing bracket at 13, tabs at 14 and 15, and the text starting at 16.
        EXPECT_TRUE(prefixed) << "log line without its time prefix: " << line;
        // A line without the prefix is kept whole, so the comparisons in the tests still show it.
        texts.push_back(prefixed ? line.substr(16) : line);
        begin = end + 2;
    }
    return texts;
}
