#include "iclient.h"

#include "OssClient.h"
#include "StorageLibrary.h"

IClient::IClient() : remoteFolder(NORVANTIS_REMOTE_FOLDER) {}

IClient::~IClient() {
    if (!ossClient) return;
    // The client's pooled handles go before libcurl's global clean-up, never after it.
    ossClient.reset();
    CloudStore::OSS::StopStorageLibrary();
}

void IClient::CreateStorageClient(const std::string& endpointHost) {
    if (ossClient) return;  // one client for the life of the dialog
    accessKeyId = NORVANTIS_OSS_ACCESS_KEY_ID;
    accessKeySecret = NORVANTIS_OSS_ACCESS_KEY_SECRET;
    endpoint = endpointHost;
    bucketName = NORVANTIS_OSS_BUCKET;
    stepCount = 5;
    downloadsDone = 0;
    CloudStore::OSS::StartStorageLibrary();
    const CloudStore::OSS::ClientConfig config;
    ossClient = std::make_unique<CloudStore::OSS::OssClient>(endpoint, accessKeyId, accessKeySecret, config);
}
