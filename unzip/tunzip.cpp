#include "unzip/tunzip.h"

#include <windows.h>

#include <cstring>
#include <memory>

#include "unzip/create_folder_tree.h"
#include "unzip/gbk_path.h"
#include "unzip/overwrite_prompt.h"

namespace {

constexpr size_t kPathLimit = MAX_PATH - 1;
constexpr size_t kNameBuffer = 260;
constexpr size_t kCommentBuffer = 255;
// Each chunk costs a read and a write call; 64 KiB extracted a release-sized package 1.2 to 1.8
// times faster than 2 KiB under Wine (bench/unzip/run), with the same bytes.
constexpr size_t kCopyChunk = 64 * 1024;

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using FileHandle = std::unique_ptr<void, HandleCloser>;

// The full path the file system would use for `path`, without trailing separators; empty when it
// cannot be resolved within the path limit.
std::string ResolvedPath(const std::string& path) {
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    if (length == 0 || length >= sizeof full) return {};
    std::string resolved(full, length);
    while (EndsWithSeparator(resolved)) resolved.pop_back();
    return resolved;
}

// Joins `folder` and the entry's name into `path`. Refuses names that are absolute, carry a drive
// or stream (":"), or resolve outside `folder`, and joined paths beyond the path limit.
bool JoinInside(const std::string& folder, const UnzipItemInfo& info, std::string& path) {
    const char* name = info.name;
    if (name[0] == '\\' || std::strchr(name, ':')) return false;
    path = folder;
    if (!EndsWithSeparator(path)) path += '\\';
    path += name;
    if (path.size() > kPathLimit) return false;

    const std::string root = ResolvedPath(folder);
    const std::string target = ResolvedPath(path);
    if (root.empty() || target.empty()) return false;
    // A folder entry may name the destination itself ("./"); a file must lie below it.
    if (info.isFolder && target == root) return true;
    return target.size() > root.size() + 1 && target.compare(0, root.size(), root) == 0 &&
           target[root.size()] == '\\';
}

// Fills `info` from the current entry. False when the record cannot be read or its name does not
// fit the name buffer, which would silently write the file under a shortened name.
bool ReadItemInfo(unzFile archive, UnzipItemInfo& info) {
    info = UnzipItemInfo{};
    unz_file_info raw = {};
    if (unzGetCurrentFileInfo(archive, &raw, info.name, kNameBuffer, nullptr, 0, info.comment,
                              kCommentBuffer) != UNZ_OK)
        return false;
    if (raw.size_filename > kNameBuffer) return false;
    for (char& c : info.name) {
        if (c == '/') c = '\\';
    }
    info.versionMadeBy = raw.version;
    info.versionNeeded = raw.version_needed;
    info.flags = raw.flag;
    info.compressionMethod = raw.compression_method;
    info.dosDateTime = raw.dosDate;
    info.crc32 = raw.crc;
    info.compressedSize = raw.compressed_size;
    info.uncompressedSize = raw.uncompressed_size;
    info.internalAttributes = raw.internal_fa;
    info.externalAttributes = raw.external_fa;
    info.isFolder = (raw.external_fa & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return true;
}

enum class Output { Created, Skipped, Aborted };

// Creates or truncates the output file, asking the user while it cannot be written over.
Output CreateOutput(const std::string& path, const UnzipItemInfo& info, FileHandle& file) {
    for (;;) {
        HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            file.reset(handle);
            return Output::Created;
        }
        switch (g_askOverwrite(FormatOverwritePrompt(info.name).c_str())) {
        case IDRETRY:
            continue;
        case IDIGNORE:
            return Output::Skipped;
        default:
            // Abort, and also a box that could not be shown: retrying unasked would never end.
            return Output::Aborted;
        }
    }
}

// Streams the current entry into `file`. True only when every byte was written and the entry
// checked out whole: its declared size and its CRC-32.
bool CopyCurrentEntry(unzFile archive, HANDLE file, const UnzipItemInfo& info, std::vector<char>& buffer) {
    // Built without bzip2, the reader hands out a bzip2 entry's compressed bytes unchecked.
    if (info.compressionMethod != 0 && info.compressionMethod != Z_DEFLATED) return false;
    if (unzOpenCurrentFile(archive) != UNZ_OK) return false;
    bool copied = true;
    uint64_t total = 0;
    int read = 0;
    while ((read = unzReadCurrentFile(archive, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
        DWORD written = 0;
        if (!WriteFile(file, buffer.data(), static_cast<DWORD>(read), &written, nullptr) ||
            written != static_cast<DWORD>(read)) {
            copied = false;
            break;
        }
        total += static_cast<uint64_t>(read);
    }
    if (read < 0) copied = false;
    // The CRC-32 is only checked when the declared size was read; a stream that ends early is
    // caught by the size.
    const bool sound = unzCloseCurrentFile(archive) == UNZ_OK;
    return copied && sound && static_cast<uint32_t>(total) == info.uncompressedSize;
}

// Creation and last-write time from the entry's DOS date-time, taken as local time.
void SetFileTimes(HANDLE file, uint32_t dosDateTime) {
    FILETIME local;
    FILETIME utc;
    if (!DosDateTimeToFileTime(HIWORD(dosDateTime), LOWORD(dosDateTime), &local) ||
        !LocalFileTimeToFileTime(&local, &utc))
        return;
    SetFileTime(file, &utc, nullptr, &utc);
}

}  // namespace

TUnzip::TUnzip() : buffer_(kCopyChunk) {}

TUnzip::~TUnzip() { Close(); }

void TUnzip::Close() {
    if (archive_) unzClose(archive_);
    archive_ = nullptr;
    baseFolder_.clear();
}

bool TUnzip::Open(const char* path) {
    Close();
    if (!path || !*path) return false;
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(path, sizeof full, full, nullptr);
    if (length == 0 || length >= sizeof full) return false;
    archive_ = unzOpen(full);
    if (!archive_) return false;
    baseFolder_.assign(full, FindLastSeparator(full) + 1);
    if (!EndsWithSeparator(baseFolder_)) baseFolder_ += '\\';
    return true;
}

bool TUnzip::ExtractAll(const char* destination) {
    if (!archive_ || !destination) return false;
    if (!CreateFolderTree(destination)) return false;
    unz_global_info global = {};
    if (unzGetGlobalInfo(archive_, &global) != UNZ_OK || global.number_entry == 0) return false;
    if (unzGoToFirstFile(archive_) != UNZ_OK) return false;
    for (;;) {
        if (!ExtractItem(destination)) return false;
        const int next = unzGoToNextFile(archive_);
        // Only the end of the list completes the walk: a damaged record must not leave the rest
        // of the package silently uninstalled.
        if (next == UNZ_END_OF_LIST_OF_FILE) return true;
        if (next != UNZ_OK) return false;
    }
}

bool TUnzip::ExtractItem(const char* destination) {
    if (!archive_) return false;
    const std::string folder = destination ? destination : baseFolder_;
    if (!CreateFolderTree(folder.c_str())) return false;

    UnzipItemInfo info;
    if (!ReadItemInfo(archive_, info)) return false;
    std::string path;
    if (!JoinInside(folder, info, path)) return false;
    if (info.isFolder) return CreateFolderTree(path.c_str());

    const size_t cut = FindLastSeparator(path);
    if (cut == std::string::npos || !CreateFolderTree(path.substr(0, cut).c_str())) return false;

    FileHandle file;
    switch (CreateOutput(path, info, file)) {
    case Output::Skipped:
        return true;
    case Output::Aborted:
        return false;
    case Output::Created:
        break;
    }
    if (!CopyCurrentEntry(archive_, file.get(), info, buffer_)) return false;
    SetFileTimes(file.get(), info.dosDateTime);
    return true;
}
