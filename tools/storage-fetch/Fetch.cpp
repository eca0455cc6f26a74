/*
 * Runs the support download. RunFetch builds one storage client and sends a metadata request, then
 * a GET whose body streams into OUTFILE.part. It renames that file to OUTFILE only after the GET
 * succeeds. PrintError and FailureKind turn any failed request into a report on err that names the
 * failing side, and the return value is one of the FetchExit codes.
 */
#include "Fetch.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <system_error>

#include "OssClient.h"
#include "ProgressMeter.h"

namespace StorageFetch {

using namespace CloudStore::OSS;

namespace {

// Tells support staff which side a failure is on.
const char* FailureKind(const StorageError& error)
{
    const std::string& code = error.code;
    if (code == "ValidateError")
        return "the arguments (nothing was sent)";
    // rfind from position 0 is a starts-with test, so every code beginning ClientError:2 matches.
    if (code.rfind("ClientError:2", 0) == 0)
        return "the network or the local file (libcurl)";
    if (code == "ClientError:100001")
        return "the data (the CRC-64 of the body differs from the service's)";
    // Every other code lands here, including ClientError codes that match neither test above.
    return "the storage service (it answered with an error)";
}

void PrintError(std::ostream& err, const char* what, const StorageError& error)
{
    err << "storage-fetch: " << what << " failed\n"
        << "  code:       " << error.code << "\n"
        << "  message:    " << error.message << "\n"
        << "  request id: " << error.requestId << "\n";
    if (!error.hostId.empty())
        err << "  host id:    " << error.hostId << "\n";
    err << "  problem in: " << FailureKind(error) << "\n";
}

}  // namespace

int RunFetch(const FetchOptions& options, const std::string& accessKeyId, const std::string& accessKeySecret,
             const ClientConfig& config, std::ostream& out, std::ostream& err)
{
    OssClient client(options.endpoint, accessKeyId, accessKeySecret, config);

    // The installer checks existence first; so does this tool, to show the same traffic.
    const auto meta = client.GetObjectMeta(GetObjectMetaRequest(options.bucket, options.key));
    if (!meta.IsSuccess()) {
        PrintError(err, "existence check", meta.GetError());
        // A HEAD answer has no error document: the GET below fetches the service's full reason.
    }

    const std::string partPath = options.outFile + ".part";
    std::error_code ignored;
    // A part file left by an earlier run is removed first; the error_code overload keeps a missing
    // file from throwing.
    std::filesystem::remove(partPath, ignored);

    GetObjectRequest request(options.bucket, options.key);
    // in with out and trunc creates the part file if needed and empties it, so each stream the
    // factory makes starts from zero bytes.
    request.SetResponseStreamFactory([partPath] {
        return std::make_shared<std::fstream>(partPath,
                                              std::ios::in | std::ios::out | std::ios::trunc | std::ios::binary);
    });
    // The hook captures the meter by reference, which holds because both live until this function
    // returns.
    ProgressMeter meter(err);
    if (!options.quiet)
        request.SetProgressHook({[&meter](std::uint64_t, std::int64_t soFar, std::int64_t total, void*) {
                                     meter.Update(soFar, total);
                                 },
                                 nullptr});

    std::int64_t size = 0;
    {
        const auto outcome = client.GetObject(request);
        // Finish runs before any error is printed so that a progress line already shown is ended
        // first; with --quiet nothing was shown and it prints nothing.
        meter.Finish();
        if (!outcome.IsSuccess()) {
            std::filesystem::remove(partPath, ignored);
            PrintError(err, "download", outcome.GetError());
            return FETCH_STORAGE_FAILED;
        }
        // The reported size is the response's Content-Length, not a measure of the saved file.
        size = outcome.GetResult().MetaData().ContentLength();
    }  // the result's file stream is closed here, before the rename

    std::error_code error;
    if (!std::filesystem::exists(partPath, error)) {
        // An empty object never opens the stream: the output is an empty file all the same.
        std::ofstream(partPath, std::ios::binary | std::ios::trunc);
    }
    std::filesystem::rename(partPath, options.outFile, error);
    // On a failed rename the part file is removed, and exit code 3 tells a local problem from a
    // storage one.
    if (error) {
        std::filesystem::remove(partPath, ignored);
        err << "storage-fetch: cannot save " << options.outFile << ": " << error.message() << "\n";
        return FETCH_LOCAL_FILE_FAILED;
    }
    const double seconds = meter.ElapsedSeconds();
    char summary[256];
    // Bytes are divided by one MiB and by the seconds, so 10485760 bytes in 2.000 s prints 5.0
    // MiB/s. A zero elapsed time prints 0.0 instead of dividing by zero.
    std::snprintf(summary, sizeof summary, "saved %lld bytes to %s in %.3f s (%.1f MiB/s)\n",
                  static_cast<long long>(size), options.outFile.c_str(), seconds,
                  seconds > 0 ? static_cast<double>(size) / (1024.0 * 1024.0) / seconds : 0.0);
    out << summary;
    return FETCH_OK;
}

}  // namespace StorageFetch
