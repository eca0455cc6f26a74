// unzip_bench ARCHIVE DESTINATION: extracts one package the way the install worker does; exit code
// 0 on success.
#include <cstdio>

#include "unzip/extract_archive.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: unzip_bench ARCHIVE DESTINATION\n");
        return 2;
    }
    return ExtractArchive(argv[1], argv[2]) ? 0 : 1;
}
