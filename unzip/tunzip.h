// Unpacking of one zip package into a folder tree: folders created, files replaced, a file that
// cannot be replaced put to the user, and file times taken from the archive.
#pragma once

#include <string>
#include <vector>

#include <unzip.h>

#include "unzip/unzip_item_info.h"

class TUnzip {
public:
    TUnzip();
    virtual ~TUnzip();
    TUnzip(const TUnzip&) = delete;
    TUnzip& operator=(const TUnzip&) = delete;

    // Opens the archive at `path` (resolved to a full path) after closing whatever was open. False
    // for a null, empty, unresolvable or missing path and for a file that is not a zip archive.
    bool Open(const char* path);
    void Close();

    // Extracts every entry in central-directory order into `destination`. True only when the walk
    // reached the end of the list with each entry written or skipped by the user; an archive with
    // no entries is false. Stops at the first failing entry; nothing written is undone.
    bool ExtractAll(const char* destination);
    // Extracts the current entry into `destination`, or into the archive's own folder when it is
    // null. True when the entry was written or the user chose to skip it. False when its folders
    // cannot be made, the user stops, its name is absolute, names a drive, leads outside the
    // destination or makes too long a path, or its data is damaged (read error, wrong size or
    // CRC-32, unknown method); a partly written file stays.
    bool ExtractItem(const char* destination);

    // The open archive's folder with a trailing backslash; empty while closed.
    const std::string& BaseFolder() const { return baseFolder_; }

private:
    unzFile archive_ = nullptr;
    std::string baseFolder_;
    std::vector<char> buffer_;
};
