/*
 * Opens the archive with TUnzip and extracts all of its entries into the destination.
 */
#include "unzip/extract_archive.h"

#include "unzip/tunzip.h"

bool ExtractArchive(const char* archivePath, const char* destination) {
    TUnzip unzip;
    if (!unzip.Open(archivePath)) return false;
    return unzip.ExtractAll(destination);
}
