#include <windows.h>

#include <exception>
#include <fstream>
#include <memory>

#include "OssClient.h"
#include "app/install_messages.h"
#include "download_failure_line.h"
#include "iclient.h"
#include "install/install_log.h"

namespace {

// The file every 2xx body of a download is written to, opened anew (truncated) for each attempt.
// A failed open leaves the stream failed, which the transfer reports as a write error.
std::shared_ptr<std::iostream> MakeTargetStream(const char* localPath) {
    return std::make_shared<std::fstream>(localPath,
                                          std::ios::in | std::ios::out | std::ios::trunc | std::ios::binary);
}

// A 2xx answer without body bytes never opened the target: create it empty, so the caller finds the
// zero-byte object it asked for rather than a file left from before, or none.
bool WriteEmptyTarget(const char* localPath) {
    std::ofstream empty(localPath, std::ios::out | std::ios::trunc | std::ios::binary);
    return empty.is_open();
}

}  // namespace

void ReportDownloadProgress(std::uint64_t, std::int64_t transferred, std::int64_t total, void* user) {
    auto* client = static_cast<IClient*>(user);
    // Without a Content-Length the share of this chunk is unknown: show nothing rather than a guess.
    if (!client || total <= 0 || client->stepCount <= 0) return;
    const double share = static_cast<double>(transferred) / static_cast<double>(total);
    const int value = static_cast<int>((share + static_cast<double>(client->downloadsDone)) *
                                       (0.8 / static_cast<double>(client->stepCount)) * 100.0);
    if (client->downloadProgressPosted && value == client->percent) return;
    client->percent = value;
    client->downloadProgressPosted = true;
    PostMessageW(g_hDialogWnd, WM_INSTALL_PROGRESS, 0, static_cast<LPARAM>(value));
}

bool IClient::DownloadObject(const char* objectKey, const char* localPath) {
    if (!objectKey || !localPath) return false;
    try {
        if (!ossClient || !ossClient->ObjectExists(bucketName, objectKey)) {
            WriteInstallLog((std::string(objectKey) + ",文件不存在").c_str());
            return false;
        }
        CloudStore::OSS::GetObjectRequest request(bucketName, objectKey);
        bool targetOpened = false;
        request.SetResponseStreamFactory([localPath, &targetOpened] {
            targetOpened = true;
            return MakeTargetStream(localPath);
        });
        CloudStore::OSS::ProgressHook hook;
        hook.callback = ReportDownloadProgress;
        hook.user = this;
        request.SetProgressHook(hook);
        // A folder that cannot be made was shown to the user; the file open then fails the transfer.
        MakeParentFolders(localPath);
        downloadProgressPosted = false;

        const auto outcome = ossClient->GetObject(request);
        ++downloadsDone;
        if (outcome.IsSuccess()) {
            if (targetOpened || WriteEmptyTarget(localPath)) return true;
            WriteInstallLog(FormatDownloadFailureLine("ClientError:200023",
                                                      "The empty object could not be written to the local file.",
                                                      outcome.GetResult().RequestId())
                                .c_str());
            return false;
        }
        const auto& error = outcome.GetError();
        WriteInstallLog(FormatDownloadFailureLine(error.code, error.message, error.requestId).c_str());
        return false;
    } catch (const std::exception& failure) {
        WriteInstallLog(FormatDownloadFailureLine("ClientError", failure.what(), "").c_str());
        return false;
    }
}
