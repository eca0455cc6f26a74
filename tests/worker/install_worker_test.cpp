/*
 * Runs the whole install worker against releases in the storage emulator through InstallRun. It
 * checks the steps the worker announces, the progress it posts, the files and registry entries it
 * leaves and the lines of its install log. Success tests inspect the installation folder after the
 * swap. The failure table and the swap tests start from a fake old installation, check that it
 * survives, and read the log from the staging folder, where it stays when a run fails. Swap
 * failures are forced either by HeldOpen handles taken in the beforeWorker callback or by
 * replacing g_renameFolder, which InstallRun's destructor restores.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/code_page.h"
#include "app/install_messages.h"
#include "app/installer_settings.h"
#include "install/folder_swap.h"
#include "install/install_worker.h"
#include "install_run.h"
#include "tests/support/scratch.h"

namespace {

using Texts = std::vector<std::string>;

// The log lines of the four downloads that every release makes, in the order the worker writes
// them.
const Texts kDownloadLines = {"下载前端依赖库", "下载服务依赖库", "下载配置文件", "下载运行库"};
// The log lines of the steps from cleanup to the swap, which a run writes after the unpacking
// lines.
const Texts kEndLines = {"清理安装文件", "保存更新版本信息", "删除源文件", "复制新版本数据到原目录"};

// Joins pieces into one expected log, for example the download lines, then the unpack lines, then
// the end lines.
Texts Concat(std::initializer_list<Texts> parts) {
    Texts all;
    for (const Texts& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::string LogOf(const std::string& folder) { return folder + "\\log\\install.log"; }

// An installation of an earlier release, as the run finds it.
void MakeOldInstallation(const std::string& folder) {
    // The packages also write norvantis.ini, so its content tells which installation is in place,
    // while old-only.txt exists only in the old one.
    WriteWholeFile(folder + "\\config\\norvantis.ini", "old");
    WriteWholeFile(folder + "\\old-only.txt", "old");
}
::testing::AssertionResult HoldsOldInstallation(const std::string& folder) {
    if (ReadWholeFile(folder + "\\config\\norvantis.ini") != "old" || ReadWholeFile(folder + "\\old-only.txt") != "old")
        return ::testing::AssertionFailure() << folder << " does not hold the old installation";
    return ::testing::AssertionSuccess();
}

// The packages unpacked in their order: base, runtime, config, then quant.
void ExpectNewInstallation(const std::string& folder, bool quant) {
    // Config and quant both write norvantis.ini, so the package unpacked last wins: it reads
    // "quant" with quant and "config" without.
    EXPECT_EQ(ReadWholeFile(folder + "\\config\\norvantis.ini"), quant ? "quant" : "config");
    EXPECT_EQ(ReadWholeFile(folder + "\\layout\\default.xml"), "runtime");
    EXPECT_EQ(ReadWholeFile(folder + "\\config\\base.ini"), "base");
    EXPECT_EQ(ReadWholeFile(folder + "\\config\\servers.ini"), "config");
    // The two large files are checked by size rather than content: 2 MiB for base.dll and 96 KiB
    // for runtime.dll.
    EXPECT_EQ(ReadWholeFile(folder + "\\bin\\base.dll").size(), 2u * 1024 * 1024);
    EXPECT_EQ(ReadWholeFile(folder + "\\bin\\runtime.dll").size(), 96u * 1024);
    EXPECT_EQ(Exists(folder + "\\quant\\strategy.dll"), quant);
}

// A completely unpacked staging folder, before or instead of its rename.
void ExpectCompleteStaging(const std::string& staging) {
    ExpectNewInstallation(staging, false);
    EXPECT_TRUE(Exists(staging + "\\update.ini"));
    // An update.ini that was written and a base.zip that is gone mark a staging folder that got
    // through every step before the swap.
    EXPECT_FALSE(Exists(staging + "\\base.zip"));
}

// The log of a finished run: the lines written in the staging folder, then, appended to the same
// file after the swap, the lines of the registration steps.
void ExpectLogOfFinishedRun(const std::string& path, const Texts& beforeSwap) {
    const Texts log = LogTexts(path);
    // The log must be strictly longer, because the line right after the staging lines has to exist
    // to be compared below.
    ASSERT_GT(log.size(), beforeSwap.size());
    EXPECT_EQ(Texts(log.begin(), log.begin() + beforeSwap.size()), beforeSwap);
    // Only the first registration line is checked; the lines after it are not compared.
    EXPECT_EQ(log[beforeSwap.size()], "URL Schemes: Start");
}

std::string ReadRegistryString(HKEY root, const std::string& key, const char* name) {
    char value[1024] = {};
    // One byte is held back so the value stays terminated even when the buffer is full. Any
    // failure, a missing key included, gives an empty string.
    DWORD size = sizeof value - 1;
    if (RegGetValueA(root, key.c_str(), name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) return "";
    return value;
}

TEST(InstallWorker, FirstInstallationWithoutQuant) {
    InstallRun run("worker-plain");
    ASSERT_TRUE(run.Run());

    // Step codes 5 and 10 do not appear in this run without quant, and 9 is announced before 8.
    EXPECT_EQ(run.Steps(), (std::vector<int>{2, 3, 4, 6, 7, 9, 8, 11, 12, 13}));
    const std::vector<int> downloads = run.ProgressBefore(STEP_INSTALL_DEPEND);
    ASSERT_FALSE(downloads.empty());
    // The download phase fills the bar up to 64 and never steps back.
    EXPECT_EQ(downloads.back(), 64);
    for (size_t i = 1; i < downloads.size(); ++i) EXPECT_LE(downloads[i - 1], downloads[i]) << "at " << i;
    // From step 6 on, each package adds to the bar in turn (66, 68, 70), and the swap and
    // registration steps then post 75, 79 and 80 before Done.
    EXPECT_EQ(run.From(STEP_INSTALL_DEPEND),
              (std::vector<Posted>{Step(6), Step(7), Progress(66), Step(9), Progress(68), Step(8), Progress(70),
                                   Step(11), Step(12), Step(13), Progress(75), Progress(79), Progress(80), Done()}));

    const std::string install = run.InstallFolder();
    ExpectNewInstallation(install, false);
    EXPECT_FALSE(Exists(run.StagingFolder()));
    EXPECT_FALSE(Exists(install + "backup"));
    EXPECT_FALSE(Exists(run.DependencyFolder()));
    // None of the downloaded files is left behind. "\\.zip" is the runtime archive's name when the
    // version in it is empty, as in the worker-no-summary case.
    for (const char* download : {"\\summary.ini", "\\base.zip", "\\config.zip", "\\9.5.1.7.zip", "\\.zip"})
        EXPECT_FALSE(Exists(install + download)) << download;

    EXPECT_EQ(ReadWholeFile(install + "\\update.ini"),
              "[cfgstamp]\r\ntime=20261212183000\r\n[version]\r\ncur=9.5.1.7\r\nquant=\r\n");
    EXPECT_EQ(ReadWholeFile(install + "\\config\\norvantis.Default.pub"), "[norvantis]\r\npackage=731001\r\n");
    EXPECT_EQ(ReadWholeFile(install + "\\config\\norvantis.Default.pri"), "[norvantis]\r\nlanguage=2052\r\n");
    ExpectLogOfFinishedRun(LogOf(install),
                           Concat({kDownloadLines, {"安装前端依赖库", "安装服务依赖库", "安装运行库", "安装配置文件"},
                                   kEndLines}));

    // Registered after the swap, with the version the run saved.
    EXPECT_EQ(InstallerSettings::Instance().installedVersion, kCur);
    const std::string entry = std::string("Norvantis_") + kCompany + "v9.5";
    const std::string shown =
        ReadRegistryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + entry,
                           "DisplayVersion") +
        ReadRegistryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + entry,
                           "DisplayVersion");
    EXPECT_EQ(shown, kCur);
    // The handler's default value must point at the program in the installation folder, not in the
    // staging folder.
    EXPECT_EQ(ReadRegistryString(HKEY_CLASSES_ROOT, std::string("NOrvantis") + kCompany + "\\shell\\open\\command", nullptr),
              install + "\\norvantis v9.5.exe");
    // A completed run leaves the flag clear.
    EXPECT_FALSE(g_stagingHoldsOnlyCopy);
}

// A copy of the terminal left running from the installation folder; ended at the latest on destruction.
class RunningTerminal {
public:
    explicit RunningTerminal(const std::string& installFolder) {
        const char* standIn = std::getenv("NORVANTIS_STAND_IN");
        const std::string program = installFolder + "\\norvantis v9.5.exe";
        // There is no separator, so the record file lies beside the installation folder rather
        // than inside it, e.g. ...\NOrvantisrecord.txt.
        const std::string record = installFolder + "record.txt";
        if (!standIn || !CopyFileA(standIn, program.c_str(), FALSE)) return;
        // The variable is set only around CreateProcessW, so the child inherits it through the
        // default environment and later processes do not.
        SetEnvironmentVariableA("NORVANTIS_STAND_IN_RECORD", record.c_str());
        // CreateProcessW needs a writable command line, so it is built in a std::wstring of its
        // own. The quotes keep the space in the program name together.
        std::wstring command = L"\"" + WidenGbk(program) + L"\"";
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        const bool created = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                                            nullptr, WidenGbk(installFolder).c_str(), &startup, &process_) != 0;
        SetEnvironmentVariableA("NORVANTIS_STAND_IN_RECORD", nullptr);
        // Its record is written once it runs with its modules loaded.
        for (int i = 0; created && i < 400 && !Exists(record); ++i) Sleep(50);
        started_ = created && Exists(record);
        DeleteFileA(record.c_str());
    }
    ~RunningTerminal() {
        // There is nothing to clean up when the copy or CreateProcessW failed and the handles
        // stayed empty.
        if (!process_.hProcess) return;
        if (Running()) {
            TerminateProcess(process_.hProcess, 1);
            // Waits up to 5 s. The object is declared after its InstallRun in the tests, so this
            // runs before that run removes the folders.
            WaitForSingleObject(process_.hProcess, 5000);
        }
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    RunningTerminal(const RunningTerminal&) = delete;
    RunningTerminal& operator=(const RunningTerminal&) = delete;

    bool Started() const { return started_; }
    // A zero wait returns WAIT_TIMEOUT only while the process is still alive.
    bool Running() const { return process_.hProcess && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT; }

private:
    PROCESS_INFORMATION process_ = {};
    bool started_ = false;
};

TEST(InstallWorker, UpgradeWithQuantReplacesTheOldInstallation) {
    InstallRun run("worker-quant");
    MakeOldInstallation(run.InstallFolder());
    // What an interrupted earlier run left in the staging folder goes, its log included.
    WriteWholeFile(run.StagingFolder() + "\\stale.txt", "stale");
    WriteWholeFile(LogOf(run.StagingFolder()), "stale log line\r\n");
    // The terminal runs from the old installation, which the run must still replace; afterwards
    // the terminal must no longer be running.
    RunningTerminal terminal(run.InstallFolder());
    ASSERT_TRUE(terminal.Started());
    ASSERT_TRUE(run.Run());
    EXPECT_FALSE(terminal.Running());

    // With quant, the worker adds step 5 after the three downloads and step 10 after the config
    // unpack.
    EXPECT_EQ(run.Steps(), (std::vector<int>{2, 3, 4, 5, 6, 7, 9, 8, 10, 11, 12, 13}));
    // The summary was fetched in fifths of the bar, the packages in sixths: the bar steps back once.
    const std::vector<Posted> base = run.From(STEP_DOWNLOAD_BASE);
    ASSERT_GE(base.size(), 2u);
    EXPECT_EQ(base[1].message, static_cast<UINT>(WM_INSTALL_PROGRESS));
    EXPECT_LT(base[1].value, 16);
    // The download phase ends at 66 here, not at 64 as in the run without quant.
    EXPECT_EQ(run.ProgressBefore(STEP_INSTALL_DEPEND).back(), 66);
    // With one more package, each unpack adds less (67, 68, 69, 70), and the bar still reaches 70
    // as it does without quant.
    EXPECT_EQ(run.From(STEP_INSTALL_DEPEND),
              (std::vector<Posted>{Step(6), Step(7), Progress(67), Step(9), Progress(68), Step(8), Progress(69),
                                   Step(10), Progress(70), Step(11), Step(12), Step(13), Progress(75), Progress(79),
                                   Progress(80), Done()}));

    const std::string install = run.InstallFolder();
    ExpectNewInstallation(install, true);
    EXPECT_FALSE(Exists(install + "\\old-only.txt"));
    // The terminal's copied program is not carried into the new installation.
    EXPECT_FALSE(Exists(install + "\\norvantis v9.5.exe"));
    // Nothing from the stale staging folder survives, and the quant archive is removed like the
    // others.
    EXPECT_FALSE(Exists(install + "\\stale.txt"));
    EXPECT_FALSE(Exists(install + "\\q2.3.zip"));
    EXPECT_FALSE(Exists(install + "backup"));
    EXPECT_FALSE(Exists(run.StagingFolder()));
    EXPECT_EQ(ReadWholeFile(install + "\\update.ini"),
              "[cfgstamp]\r\ntime=20261212183000\r\n[version]\r\ncur=9.5.1.7\r\nquant=q2.3\r\n");
    ExpectLogOfFinishedRun(LogOf(install), Concat({kDownloadLines,
                                                   {"下载Quant", "安装前端依赖库", "安装服务依赖库", "安装运行库",
                                                    "安装配置文件", "安装Quant运行库"},
                                                   kEndLines}));
}

TEST(InstallWorker, AFrontEndDependencyPackageInStagingGoesToTheDependencyFolder) {
    InstallRun run("worker-plain");
    const std::string depend = ReadWholeFile(std::getenv("NORVANTIS_WORKER_DEPEND_ZIP"));
    ASSERT_FALSE(depend.empty());
    // The archive is written after PrepareInstallRun has made the staging folder and before the
    // worker starts.
    ASSERT_TRUE(run.Run([&] { WriteWholeFile(run.StagingFolder() + "\\depend.zip", depend); }));
    EXPECT_EQ(run.Messages().back(), Done());
    EXPECT_EQ(ReadWholeFile(run.DependencyFolder() + "\\web\\index.html"), "<html>depend</html>");
    EXPECT_FALSE(Exists(run.InstallFolder() + "\\web"));
    EXPECT_FALSE(Exists(run.InstallFolder() + "\\depend.zip"));
    const std::vector<Posted> unpacking = run.From(STEP_INSTALL_DEPEND);
    ASSERT_GE(unpacking.size(), 2u);
    // The first message after step 6 is 66, so the dependency unpack took its share of the bar.
    EXPECT_EQ(unpacking[1], Progress(66));
}

// Runs that fail before the swap: the installation in place stays as it was.
struct FailureCase {
    const char* release;
    bool spoilDepend;
    std::vector<int> steps;  // the last one fails
    // The last lines of the staging log, compared with the end of the log so that earlier lines do
    // not matter.
    Texts logTail;
};

TEST(InstallWorker, FailuresBeforeTheSwapReportTheirStepAndKeepTheInstallation) {
    const FailureCase cases[] = {
        {"worker-no-base", false, {2}, {"worker-no-base/base.zip,文件不存在", "下载服务依赖库失败"}},
        {"worker-no-config", false, {2, 3}, {"worker-no-config/config.zip,文件不存在", "下载配置文件失败"}},
        {"worker-no-runtime", false, {2, 3, 4}, {"worker-no-runtime/fix/9.5.1.7.zip,文件不存在", "下载运行库失败"}},
        {"worker-no-summary", false, {2, 3, 4}, {"worker-no-summary/fix/.zip,文件不存在", "下载运行库失败"}},
        {"worker-no-quant", false, {2, 3, 4, 5}, {"worker-no-quant/quant/q2.3.zip,文件不存在", "下载Quant 失败"}},
        {"worker-plain", true, {2, 3, 4, 6}, {"安装前端依赖库", "安装前端依赖库失败"}},
        {"worker-bad-base", false, {2, 3, 4, 6, 7}, {"安装服务依赖库", "安装服务依赖库失败"}},
        {"worker-bad-runtime", false, {2, 3, 4, 6, 7, 9}, {"安装运行库", "安装运行库失败"}},
        {"worker-bad-config", false, {2, 3, 4, 6, 7, 9, 8}, {"安装配置文件", "安装配置文件失败"}},
        {"worker-bad-quant", false, {2, 3, 4, 5, 6, 7, 9, 8, 10}, {"安装Quant运行库", "安装Quant运行库失败"}},
    };
    for (const FailureCase& failure : cases) {
        // Without the suffix, the worker-plain row would not say what made it fail.
        SCOPED_TRACE(std::string(failure.release) + (failure.spoilDepend ? " with a spoilt depend.zip" : ""));
        InstallRun run(failure.release);
        // Each case gets its own InstallRun, and with it its own scratch folder and a cleared
        // registry.
        MakeOldInstallation(run.InstallFolder());
        ASSERT_TRUE(run.Run([&] {
            // A depend.zip that is not a zip makes step 6 fail in a release that otherwise
            // installs.
            if (failure.spoilDepend) WriteWholeFile(run.StagingFolder() + "\\depend.zip", "this is not a zip archive");
        }));
        EXPECT_EQ(run.Steps(), failure.steps);
        EXPECT_EQ(run.Messages().back(), Failed(failure.steps.back()));
        // A failed run never swaps, so its log is still in the staging folder.
        const Texts log = LogTexts(LogOf(run.StagingFolder()));
        ASSERT_GE(log.size(), failure.logTail.size());
        EXPECT_EQ(Texts(log.end() - failure.logTail.size(), log.end()), failure.logTail);
        EXPECT_TRUE(HoldsOldInstallation(run.InstallFolder()));
        // A failure before the swap never sets the flag.
        EXPECT_FALSE(g_stagingHoldsOnlyCopy);
    }
}

TEST(InstallWorker, AMissingSummaryIsLoggedAndTheRunGoesOn) {
    // The missing summary is only logged: the base and config downloads still happen, and the run
    // fails later at the runtime download, as in the worker-no-summary row of the failure table.
    InstallRun run("worker-no-summary");
    ASSERT_TRUE(run.Run());
    EXPECT_EQ(run.Messages().back(), Failed(STEP_DOWNLOAD_RUNTIME));
    const Texts log = LogTexts(LogOf(run.StagingFolder()));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "worker-no-summary/summary.ini,文件不存在");
    EXPECT_TRUE(Exists(run.StagingFolder() + "\\base.zip"));
    EXPECT_TRUE(Exists(run.StagingFolder() + "\\config.zip"));
}

// The end of the run's messages and log when the swap fails at its first or second rename.
const std::vector<Posted> kFailedAside = {Step(13), Failed(13)};
// When moving the old installation aside fails, no progress is posted before the failure; when the
// staging rename fails, 75 is posted first.
const std::vector<Posted> kFailedRename = {Step(13), Progress(75), Failed(13)};
// Every log line up to and including the config unpack, shared by the swap tests.
const Texts kAllBeforeSwap = Concat({kDownloadLines, {"安装前端依赖库", "安装服务依赖库", "安装运行库", "安装配置文件"}});

TEST(InstallWorkerSwap, AHeldInstallationFolderFailsTheRunBeforeAnythingIsTouched) {
    InstallRun run("worker-plain");
    MakeOldInstallation(run.InstallFolder());
    // Holding the installation folder open makes moving it aside fail, as in FolderSwapTest.
    HeldOpen held(run.InstallFolder());
    ASSERT_TRUE(held.Holding());
    ASSERT_TRUE(run.Run());

    EXPECT_EQ(run.From(STEP_DELETE_OLD), kFailedAside);
    // The log keeps the first three end lines, then the failure line of the third; the last end
    // line is never written.
    EXPECT_EQ(LogTexts(LogOf(run.StagingFolder())),
              Concat({kAllBeforeSwap, {"清理安装文件", "保存更新版本信息", "删除源文件", "删除源文件失败"}}));
    EXPECT_TRUE(HoldsOldInstallation(run.InstallFolder()));
    EXPECT_FALSE(Exists(run.InstallFolder() + "backup"));
    ExpectCompleteStaging(run.StagingFolder());
    EXPECT_FALSE(g_stagingHoldsOnlyCopy);
}

TEST(InstallWorkerSwap, AHeldStagingFolderPutsTheOldInstallationBack) {
    InstallRun run("worker-plain");
    MakeOldInstallation(run.InstallFolder());
    std::unique_ptr<HeldOpen> held;
    // The handle is taken in the callback, once the staging folder exists, and the unique_ptr
    // keeps it open until the test ends.
    ASSERT_TRUE(run.Run([&] { held = std::make_unique<HeldOpen>(run.StagingFolder()); }));
    ASSERT_TRUE(held->Holding());

    EXPECT_EQ(run.From(STEP_DELETE_OLD), kFailedRename);
    // The failure line is written, into the log that stayed in the staging folder.
    EXPECT_EQ(LogTexts(LogOf(run.StagingFolder())), Concat({kAllBeforeSwap, kEndLines, {"安装失败"}}));
    EXPECT_TRUE(HoldsOldInstallation(run.InstallFolder()));
    EXPECT_FALSE(Exists(run.InstallFolder() + "backup"));
    ExpectCompleteStaging(run.StagingFolder());
    EXPECT_FALSE(g_stagingHoldsOnlyCopy);
}

std::string g_installFolder;
// Refuses every rename onto the installation path, both the staging rename and the restore of the
// old folder, while moving aside still goes through.
bool FailRenamesIntoPlace(const std::string& from, const std::string& to) {
    return to != g_installFolder && RenameFolder(from, to);
}

TEST(InstallWorkerSwap, WhenNeitherInstallationCanBePutInPlaceTheStagingFolderIsKept) {
    InstallRun run("worker-plain");
    MakeOldInstallation(run.InstallFolder());
    // Set before the hook is installed, so the hook never compares against an empty path.
    g_installFolder = run.InstallFolder();
    g_renameFolder = FailRenamesIntoPlace;
    ASSERT_TRUE(run.Run());

    EXPECT_EQ(run.From(STEP_DELETE_OLD), kFailedRename);
    EXPECT_EQ(LogTexts(LogOf(run.StagingFolder())), Concat({kAllBeforeSwap, kEndLines, {"安装失败"}}));
    // The new installation now exists only in staging, and the flag says so.
    EXPECT_TRUE(g_stagingHoldsOnlyCopy);
    ExpectCompleteStaging(run.StagingFolder());
    // The old installation remains in the backup folder, and the installation path is empty.
    EXPECT_TRUE(HoldsOldInstallation(run.InstallFolder() + "backup"));
    EXPECT_FALSE(Exists(run.InstallFolder()));
}

TEST(InstallWorkerSwap, AFailedRenameOfAFirstInstallationKeepsTheStagingFolder) {
    InstallRun run("worker-plain");
    std::unique_ptr<HeldOpen> held;
    // With no old installation there is nothing to restore, so the held staging folder leaves the
    // new files only there.
    ASSERT_TRUE(run.Run([&] { held = std::make_unique<HeldOpen>(run.StagingFolder()); }));

    EXPECT_EQ(run.From(STEP_DELETE_OLD), kFailedRename);
    EXPECT_TRUE(g_stagingHoldsOnlyCopy);
    ExpectCompleteStaging(run.StagingFolder());
    EXPECT_FALSE(Exists(run.InstallFolder()));
}

}  // namespace
