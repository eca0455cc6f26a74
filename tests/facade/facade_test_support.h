// What the download facade's tests share: the emulator's control interface, a message-only window
// standing in for the dialog, the install log captured into a file, and scratch folders.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace facade_test {

// The storage emulator started by the test fixture.
struct Emulator {
    static std::string Endpoint();  // "127.0.0.1:<port>", empty without an emulator
    static std::string Root();      // its object folder as this process opens it
    static bool PutObject(const std::string& key, const std::string& bytes);
    static bool PutFault(const std::string& key, const std::string& json);
    static bool ClearFaults();
};

// A message-only window published as g_hDialogWnd for the life of the object.
class MessageSink {
public:
    MessageSink();
    ~MessageSink();
    MessageSink(const MessageSink&) = delete;
    MessageSink& operator=(const MessageSink&) = delete;

    // The messages posted since the last call, oldest first: (message, lParam).
    std::vector<std::pair<UINT, LPARAM>> Take();
    // The lParam values of the WM_INSTALL_PROGRESS messages posted since the last call.
    std::vector<int> TakeProgress();

private:
    HWND window_ = nullptr;
};

// The install log opened into a scratch file for the life of the object.
class LogCapture {
public:
    explicit LogCapture(const std::string& folder);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The texts of the lines written so far, without their time prefix and line end.
    std::vector<std::string> Texts() const;

private:
    std::string path_;
};

// A new, empty folder for one test (backslashes, no trailing one).
std::string FreshFolder(const std::string& name);
bool Exists(const std::string& path);
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
// Bytes that differ along the whole object, so a misplaced chunk shows.
std::string PatternBytes(size_t size);

}  // namespace facade_test
