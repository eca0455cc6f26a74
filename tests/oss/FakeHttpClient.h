/*
 * Test double for HttpClient. Tests queue replies with Push, Transfer records each request and
 * answers from the front of the queue, and WaitBeforeRetry records requested delays instead of
 * sleeping, so every attempt and back-off can be inspected afterwards.
 */
#pragma once

#include <deque>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "HttpClient.h"

namespace CloudStore {
namespace OSS {
namespace Testing {

// Answers scripted responses, keeps every request it was given and the waits asked for.
class FakeHttpClient : public HttpClient {
public:
    struct Reply {
        int status;
        std::string body;
        HeaderMap headers;
    };

    void Push(int status, const std::string& body = std::string(), HeaderMap headers = HeaderMap())
    {
        replies.push_back(Reply{status, body, std::move(headers)});
    }

    std::shared_ptr<HttpResponse> Transfer(const std::shared_ptr<HttpRequest>& request) override
    {
        requests.push_back(request);
        auto response = std::make_shared<HttpResponse>(request);
        // An empty queue answers 200 with no body. The last queued reply is never popped, so it
        // repeats for every later request; a single pushed 503 answers every retry.
        const Reply reply = replies.empty() ? Reply{200, "", {}} : replies.front();
        if (!replies.empty() && replies.size() > 1)
            replies.pop_front();
        response->SetStatusCode(reply.status);
        for (const auto& header : reply.headers)
            response->SetHeader(header.first, header.second);
        response->SetBody(std::make_shared<std::stringstream>(reply.body));
        return response;
    }

    void WaitBeforeRetry(std::int64_t milliseconds) override { waits.push_back(milliseconds); }

    std::deque<Reply> replies;
    std::vector<std::shared_ptr<HttpRequest>> requests;
    std::vector<std::int64_t> waits;
};

}  // namespace Testing
}  // namespace OSS
}  // namespace CloudStore
