/*
 * Helpers for the facade tests. Unsigned libcurl requests to the storage emulator's control paths
 * store objects and set or clear faults. LogCapture points the global install log at a scratch
 * file and splits it back into message texts. PatternBytes gives repeatable test content. The
 * emulator's address comes from a port file named by an environment variable, so every control
 * call returns false when that file gives no positive port.
 */
#include "facade_test_support.h"

#include <curl/curl.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "install/install_log.h"
#include "tests/support/scratch.h"

namespace facade_test {

namespace {

// Returns an empty string for an unset variable, so callers treat unset and empty alike.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// libcurl write callback that claims every byte as consumed; returning less would end the transfer
// with a write error.
size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

// One unsigned request to the emulator's control interface; true on a 2xx answer.
bool Control(const char* method, const std::string& path, const std::string& body) {
    const std::string endpoint = Emulator::Endpoint();
    if (endpoint.empty()) return false;
    CURL* curl = curl_easy_init();
    if (!curl) return false;
    std::string target = "http://" + endpoint + path;
    curl_easy_setopt(curl, CURLOPT_URL, target.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
    // Disables the proxy for every host, so a proxy variable set by a test, such as http_proxy,
    // cannot reroute control calls.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    // A transport failure and a non-2xx status both give false; status stays 0 when no response
    // arrived.
    return result == CURLE_OK && status / 100 == 2;
}

// Keys keep their "/" separators in the control path; other bytes are escaped.
std::string EscapeKey(const std::string& key) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : key) {
        if (isalnum(c) || std::string("/-_.~").find(static_cast<char>(c)) != std::string::npos) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // Example: a space (0x20) becomes "%20", the high nibble 2 followed by the low nibble
            // 0.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace

std::string Emulator::Endpoint() {
    std::ifstream file(Environment("NORVANTIS_EMULATOR_PORT_FILE"));
    int port = 0;
    // An unset variable opens an empty path, which fails the read. That case, and a port of zero
    // or below, all give an empty endpoint.
    if (!(file >> port) || port <= 0) return "";
    return "127.0.0.1:" + std::to_string(port);
}

std::string Emulator::Root() { return Environment("NORVANTIS_EMULATOR_ROOT"); }

bool Emulator::PutObject(const std::string& key, const std::string& bytes) {
    return Control("PUT", "/_emulator/object/bvpublish/" + EscapeKey(key), bytes);
}

bool Emulator::PutFault(const std::string& key, const std::string& json) {
    return Control("PUT", "/_emulator/fault/bvpublish/" + EscapeKey(key), json);
}

bool Emulator::ClearFaults() { return Control("DELETE", "/_emulator/faults", ""); }

LogCapture::LogCapture(const std::string& folder) : path_(folder + "\\install.log") {
    // Closes whatever log is open before pointing the global InstallLogFile at this file, opened
    // in binary mode so the "\r" before each "\n" reaches the file untouched.
    CloseInstallLog();
    fopen_s(&InstallLogFile, path_.c_str(), "wb");
}

LogCapture::~LogCapture() { CloseInstallLog(); }

std::vector<std::string> LogCapture::Texts() const {
    std::vector<std::string> texts;
    std::istringstream lines(ReadWholeFile(path_));
    std::string line;
    while (std::getline(lines, line)) {
        // "[hh:mm:ss mmm]\t\t" before, "\r" left by getline after.
        const size_t start = line.find("]\t\t");
        if (start == std::string::npos || line.empty() || line.back() != '\r') {
            texts.push_back("malformed: " + line);
            continue;
        }
        // Example: "[12:00:00 000]\t\tabc\r" has "]" at 13, so the text starts at 16 and runs 20 −
        // 13 − 4 = 3 bytes, giving "abc".
        texts.push_back(line.substr(start + 3, line.size() - start - 4));
    }
    return texts;
}

std::string PatternBytes(size_t size) {
    std::string bytes(size, '\0');
    // Fixed seed and a linear congruential step, so equal sizes always give equal bytes; each byte
    // is bits 16 to 23 of the state.
    unsigned state = 12345;
    for (char& c : bytes) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 16);
    }
    return bytes;
}

}  // namespace facade_test
