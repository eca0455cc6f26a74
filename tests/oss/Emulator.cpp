/*
 * Talks to the storage emulator's HTTP control interface on loopback. Port comes from a file named
 * by an environment variable, and every public call goes through Control, which sends one libcurl
 * request to a path under /_emulator/ and treats only HTTP 200 as success. Requests returns the
 * raw reply body, and CountRequests counts matches in it.
 */
#include "Emulator.h"

#include <cstdlib>
#include <fstream>
#include <memory>

#include <curl/curl.h>

namespace CloudStore {
namespace OSS {
namespace Testing {

namespace {

// libcurl write callback that appends each chunk to the std::string given as user data; returning
// the full byte count tells libcurl the chunk was consumed.
size_t Collect(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

struct EasyHandle {
    CURL* handle = curl_easy_init();
    ~EasyHandle() { curl_easy_cleanup(handle); }
};

struct HeaderList {
    curl_slist* list = nullptr;
    ~HeaderList() { curl_slist_free_all(list); }
};

}  // namespace

int Emulator::Port()
{
    const char* file = std::getenv("NORVANTIS_EMULATOR_PORT_FILE");
    if (file == nullptr)
        return 0;
    std::ifstream in(file);
    int port = 0;
    in >> port;
    // A missing file, or contents that do not start with an integer, leave the stream failed and
    // give 0.
    return in ? port : 0;
}

std::string Emulator::Endpoint()
{
    return "127.0.0.1:" + std::to_string(Port());
}

bool Emulator::Control(const char* method, const std::string& path, const std::string& body, std::string* reply)
{
    EasyHandle easy;
    // Declared after easy, so it is destroyed first; the list lives until Control returns, after
    // curl_easy_perform has used it.
    HeaderList headers;
    if (easy.handle == nullptr)
        return false;
    std::string sink;
    const std::string url = "http://" + Endpoint() + "/_emulator/" + path;
    // The control interface is on loopback: never route it through a proxy from the environment.
    curl_easy_setopt(easy.handle, CURLOPT_PROXY, "");
    curl_easy_setopt(easy.handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy.handle, CURLOPT_CUSTOMREQUEST, method);
    // An empty Expect header keeps libcurl from sending Expect: 100-continue and waiting before a
    // PUT body.
    headers.list = curl_slist_append(headers.list, "Expect:");
    curl_easy_setopt(easy.handle, CURLOPT_HTTPHEADER, headers.list);
    // Only PUT carries a body; for GET and DELETE the body argument is ignored.
    if (std::string(method) == "PUT") {
        curl_easy_setopt(easy.handle, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(easy.handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    }
    curl_easy_setopt(easy.handle, CURLOPT_WRITEFUNCTION, Collect);
    // Replies are appended rather than replaced, so callers pass an empty string; without a reply
    // pointer the body drains into a local sink.
    curl_easy_setopt(easy.handle, CURLOPT_WRITEDATA, reply != nullptr ? reply : &sink);
    if (curl_easy_perform(easy.handle) != CURLE_OK)
        return false;
    long code = 0;
    curl_easy_getinfo(easy.handle, CURLINFO_RESPONSE_CODE, &code);
    return code == 200;
}

bool Emulator::PutObject(const std::string& bucket, const std::string& key, const std::string& bytes)
{
    return Control("PUT", "object/" + bucket + "/" + key, bytes, nullptr);
}

bool Emulator::PutFault(const std::string& bucket, const std::string& key, const std::string& json)
{
    return Control("PUT", "fault/" + bucket + "/" + key, json, nullptr);
}

bool Emulator::ClearFaults()
{
    return Control("DELETE", "faults", "", nullptr);
}

bool Emulator::SetClockOffset(long long seconds)
{
    return Control("PUT", "clock_offset", std::to_string(seconds), nullptr);
}

bool Emulator::ClearRequests()
{
    return Control("DELETE", "requests", "", nullptr);
}

std::string Emulator::Requests()
{
    std::string reply;
    Control("GET", "requests", "", &reply);
    return reply;
}

int Emulator::CountRequests(const std::string& text)
{
    const std::string all = Requests();
    int count = 0;
    // Each search resumes after the previous match, so overlapping occurrences count once, e.g.
    // "aa" in "aaa" counts 1.
    for (auto at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size()))
        ++count;
    return count;
}

}  // namespace Testing
}  // namespace OSS
}  // namespace CloudStore
