#pragma once

#include <iosfwd>

#include "ClientConfig.h"
#include "FetchOptions.h"

namespace StorageFetch {

enum FetchExit {
    FETCH_OK = 0,
    FETCH_STORAGE_FAILED = 1,
    FETCH_USAGE = 2,
    FETCH_LOCAL_FILE_FAILED = 3,
};

// Existence check and download of one object into options.outFile, through a
// temporary file beside it so an existing file survives a failed download.
// Progress goes to err, the summary to out; a failure prints the storage error.
int RunFetch(const FetchOptions& options, const std::string& accessKeyId, const std::string& accessKeySecret,
             const CloudStore::OSS::ClientConfig& config, std::ostream& out, std::ostream& err);

}  // namespace StorageFetch
