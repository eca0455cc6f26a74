// What the download facade's tests share: the emulator's control interface and the install log
// captured into a file.
#pragma once

#include <string>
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

// Bytes that differ along the whole object, so a misplaced chunk shows.
std::string PatternBytes(size_t size);

}  // namespace facade_test
