// The install worker's entry point for unpacking one downloaded package.
#pragma once

// Unpacks the zip archive at `archivePath` into `destination`. True when every entry was extracted
// or skipped by the user; false when the archive cannot be opened, holds no entries, or an entry
// fails or is refused.
bool ExtractArchive(const char* archivePath, const char* destination);
