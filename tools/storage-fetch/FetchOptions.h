#pragma once

#include <string>

namespace StorageFetch {

struct FetchOptions {
    std::string endpoint;
    std::string bucket;
    std::string key;
    std::string outFile;
    bool quiet = false;
};

// Fills options from argv; endpoint and bucket start as the given defaults.
// False with a reason in error for a command line that does not fit.
bool ParseFetchArguments(int argc, const char* const argv[], const std::string& defaultEndpoint,
                         const std::string& defaultBucket, FetchOptions& options, std::string& error);

const char* FetchUsage();

}  // namespace StorageFetch
