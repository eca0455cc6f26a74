// Scratch folders and files for the Windows test programs. All programs of a test run share one Wine
// prefix, so each process works below a folder of its own that is removed once its tests have run.
#pragma once

#include <windows.h>

#include <string>

// A new, empty folder for one test (backslashes, no trailing one); `name` tells the tests apart.
std::string FreshFolder(const std::string& name);

bool Exists(const std::string& path);
bool IsFile(const std::string& path);
bool IsFolder(const std::string& path);

// The file's bytes; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);
// Writes `bytes` to `path`, creating the folders on the way.
void WriteWholeFile(const std::string& path, const std::string& bytes);

// Removes a file or a tree left by a test with plain file calls, not with the code under test. A
// process that was just ended may hold its files for a moment longer, so it tries again for a while.
void RemoveTree(const std::string& path);

// A FreshFolder that is removed with everything in it at the end of the scope.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& relative) const { return path_ + "\\" + relative; }

private:
    std::string path_;
};

// Holds a file or folder open the way another program might: shared for reading and writing but not
// for deletion, so that the object cannot be renamed or removed while the handle lives.
class HeldOpen {
public:
    explicit HeldOpen(const std::string& path);
    ~HeldOpen();
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;
    bool Holding() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};
