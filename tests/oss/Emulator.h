#pragma once

#include <string>

namespace CloudStore {
namespace OSS {
namespace Testing {

// The storage emulator started by the test fixture, reached through its control interface.
class Emulator {
public:
    // Reads the port from the file named by NORVANTIS_EMULATOR_PORT_FILE; 0 when there is none.
    static int Port();
    static std::string Endpoint();  // "127.0.0.1:<port>"

    static bool PutObject(const std::string& bucket, const std::string& key, const std::string& bytes);
    static bool PutFault(const std::string& bucket, const std::string& key, const std::string& json);
    static bool ClearFaults();
    static bool SetClockOffset(long long seconds);
    static bool ClearRequests();
    static std::string Requests();  // the JSON array of requests seen
    // How many recorded requests carry the given text, e.g. "\"method\": \"GET\"".
    static int CountRequests(const std::string& text);

private:
    static bool Control(const char* method, const std::string& path, const std::string& body, std::string* reply);
};

}  // namespace Testing
}  // namespace OSS
}  // namespace CloudStore
