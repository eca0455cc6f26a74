/*
 * Command-line parsing for storage-fetch. ParseFetchArguments fills FetchOptions from argv, and
 * main prints FetchUsage after any parse error.
 */
#include "FetchOptions.h"

#include <vector>

namespace StorageFetch {

const char* FetchUsage()
{
    return "usage: storage-fetch [--endpoint HOST[:PORT]] [--bucket NAME] [--quiet] KEY OUTFILE\n"
           "Downloads one object of the bucket into OUTFILE with the installer's storage client.\n"
           "The standard http_proxy variable sends the requests through a proxy.\n";
}

bool ParseFetchArguments(int argc, const char* const argv[], const std::string& defaultEndpoint,
                         const std::string& defaultBucket, FetchOptions& options, std::string& error)
{
    // The reset means no field from an earlier call survives, and the loop skips argv[0] by
    // starting at 1.
    options = FetchOptions();
    options.endpoint = defaultEndpoint;
    options.bucket = defaultBucket;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The value is taken as is even when it begins with a dash, and a repeated option keeps
        // its last value.
        if (arg == "--endpoint" || arg == "--bucket") {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            (arg == "--endpoint" ? options.endpoint : options.bucket) = argv[++i];
        } else if (arg == "--quiet") {
            options.quiet = true;
        } else if (arg == "--") {
            // After -- every argument is positional: --quiet -- -k out gives key -k and OUTFILE
            // out.
            for (++i; i < argc; ++i)
                positional.push_back(argv[i]);
        } else if (arg.size() > 1 && arg[0] == '-') {
            error = "unknown option " + arg;
            return false;
        } else {
            // A lone - also lands here, because the size test above keeps it from being an unknown
            // option.
            positional.push_back(arg);
        }
    }
    // One or three positionals fail alike.
    if (positional.size() != 2) {
        error = "expected KEY and OUTFILE";
        return false;
    }
    options.key = positional[0];
    options.outFile = positional[1];
    return true;
}

}  // namespace StorageFetch
