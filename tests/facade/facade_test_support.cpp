#include "facade_test_support.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/install_messages.h"
#include "install/install_log.h"
#include "system/delete_path.h"

namespace facade_test {

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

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
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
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
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string ScratchRoot() {
    char temp[MAX_PATH] = {};
    GetTempPathA(sizeof temp, temp);
    return std::string(temp) + "facade_tests";
}

// The tests share one Wine prefix with the others of the run: leave no scratch folders behind.
class ScratchCleanUp : public testing::Environment {
public:
    void TearDown() override { DeletePath(ScratchRoot()); }
};
testing::Environment* const g_scratchCleanUp = testing::AddGlobalTestEnvironment(new ScratchCleanUp);

LRESULT CALLBACK SinkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

std::string Emulator::Endpoint() {
    std::ifstream file(Environment("NORVANTIS_EMULATOR_PORT_FILE"));
    int port = 0;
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

MessageSink::MessageSink() {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = SinkProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"FacadeTestSink";
    RegisterClassW(&windowClass);  // already registered by an earlier test: fine
    window_ = CreateWindowExW(0, L"FacadeTestSink", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              windowClass.hInstance, nullptr);
    g_hDialogWnd = window_;
}

MessageSink::~MessageSink() {
    g_hDialogWnd = nullptr;
    DestroyWindow(window_);
}

std::vector<std::pair<UINT, LPARAM>> MessageSink::Take() {
    std::vector<std::pair<UINT, LPARAM>> messages;
    MSG message;
    while (PeekMessageW(&message, window_, 0, 0, PM_REMOVE)) {
        messages.emplace_back(message.message, message.lParam);
    }
    return messages;
}

std::vector<int> MessageSink::TakeProgress() {
    std::vector<int> values;
    for (const auto& [message, lParam] : Take()) {
        if (message == WM_INSTALL_PROGRESS) values.push_back(static_cast<int>(lParam));
    }
    return values;
}

LogCapture::LogCapture(const std::string& folder) : path_(folder + "\\install.log") {
    CloseInstallLog();
    fopen_s(&InstallLogFile, path_.c_str(), "wb");
}

LogCapture::~LogCapture() { CloseInstallLog(); }

std::vector<std::string> LogCapture::Texts() const {
    std::vector<std::string> texts;
    std::istringstream lines(ReadFile(path_));
    std::string line;
    while (std::getline(lines, line)) {
        // "[hh:mm:ss mmm]\t\t" before, "\r" left by getline after.
        const size_t start = line.find("]\t\t");
        if (start == std::string::npos || line.empty() || line.back() != '\r') {
            texts.push_back("malformed: " + line);
            continue;
        }
        texts.push_back(line.substr(start + 3, line.size() - start - 4));
    }
    return texts;
}

std::string FreshFolder(const std::string& name) {
    const std::string folder = ScratchRoot() + "\\" + name;
    DeletePath(folder);
    SHCreateDirectoryExA(nullptr, folder.c_str(), nullptr);
    return folder;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string PatternBytes(size_t size) {
    std::string bytes(size, '\0');
    unsigned state = 12345;
    for (char& c : bytes) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 16);
    }
    return bytes;
}

}  // namespace facade_test
