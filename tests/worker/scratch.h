// Scratch folders and small files for the worker tests, unique per process and test.
#pragma once

#include <windows.h>

#include <string>

// A new, empty folder under the temporary folder; `name` tells the tests apart.
std::string FreshFolder(const std::string& name);
bool Exists(const std::string& path);
// Writes `bytes` to `path`, creating the folders on the way.
void WriteFile(const std::string& path, const std::string& bytes);
// The file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);
// Removes a tree left by a test with plain file calls, not with the code under test.
void RemoveTree(const std::string& path);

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
