// The installer's one door to the release bucket: the storage settings, the storage client, the
// release stamps read from summary.ini and the counters that turn downloads into the progress bar.
// The installer dialog derives from it; the install worker receives a pointer to it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "installer_config.h"

namespace CloudStore {
namespace OSS {
class OssClient;
}
}  // namespace CloudStore

class IClient {
public:
    IClient();
    ~IClient();
    IClient(const IClient&) = delete;
    IClient& operator=(const IClient&) = delete;

    // Fills the storage settings, starts the storage library and builds the client with the
    // default configuration. Sends nothing. Tests pass their emulator's "127.0.0.1:port".
    void CreateStorageClient(const std::string& endpointHost = NORVANTIS_OSS_ENDPOINT);

    // Copies one object into `localPath` (folders along it created), posting the overall percentage
    // while bytes arrive. False with one install-log line on any failure.
    bool DownloadObject(const char* objectKey, const char* localPath);

    // Downloads summary.ini into the staging folder and reads the stamps and package names of this
    // company code from it. False when the download failed; the fields are then unchanged.
    bool ReadReleaseSummary();
    // Writes the installed stamps into update.ini of the staging folder and records the version.
    void SaveUpdateInfo();

    // Download of fix/<name> or quant/<name> into the staging folder, announced as its step.
    bool FetchRuntimePackage(const char* name);
    bool FetchQuantPackage(const char* name);
    // Deletes the downloaded summary and packages from the staging folder, nothing else.
    void CleanDownloads();

    // Unpacks one downloaded package; built with the install worker.
    bool InstallPackage(const char* zipPath, const char* folder);

    std::string accessKeyId;
    std::string accessKeySecret;
    std::string endpoint;
    std::string bucketName;
    std::string remoteFolder;
    std::unique_ptr<CloudStore::OSS::OssClient> ossClient;
    std::int64_t cfgTime = 0;
    char curVersion[21] = {};
    char quantVersion[21] = {};
    int stepCount = 0;
    int downloadsDone = 0;
    int percent = 0;
    bool hasQuant = false;
    // Whether the current download has posted a value yet: its first value is always shown, later
    // ones only when they differ, so a fast transfer does not flood the dialog's queue.
    bool downloadProgressPosted = false;

private:
    bool FetchPackage(const char* folder, const char* name, int step);
};

// The progress hook of every download: (chunk size, bytes so far, Content-Length, the IClient).
void ReportDownloadProgress(std::uint64_t chunk, std::int64_t transferred, std::int64_t total, void* user);
