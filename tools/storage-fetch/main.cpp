// storage-fetch: downloads one object of the bucket with the installer's storage client,
// so support staff can tell a network problem from a bucket problem.
#include <iostream>

#include "Fetch.h"
#include "FetchOptions.h"
#include "StorageLibrary.h"
#include "installer_config.h"

int main(int argc, char* argv[])
{
    StorageFetch::FetchOptions options;
    std::string error;
    if (!StorageFetch::ParseFetchArguments(argc, argv, NORVANTIS_OSS_ENDPOINT, NORVANTIS_OSS_BUCKET, options,
                                           error)) {
        std::cerr << "storage-fetch: " << error << "\n" << StorageFetch::FetchUsage();
        return StorageFetch::FETCH_USAGE;
    }
    CloudStore::OSS::StartStorageLibrary();
    const int result = StorageFetch::RunFetch(options, NORVANTIS_OSS_ACCESS_KEY_ID, NORVANTIS_OSS_ACCESS_KEY_SECRET,
                                              CloudStore::OSS::ClientConfig(), std::cout, std::cerr);
    CloudStore::OSS::StopStorageLibrary();
    return result;
}
