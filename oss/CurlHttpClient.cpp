/*
 * Runs one HTTP request over a pooled libcurl handle and returns a response on every path.
 * Transfer configures the handle, points all callbacks at a TransferContext on its stack and runs
 * curl_easy_perform. OnRead feeds the request body, OnHeader and OnWrite fill the response, and
 * OnProgress follows the rate limiters. Afterwards Transfer stores the CRC-64 and byte count on
 * the request and returns the handle to the pool. It then rewinds the request body, and on failure
 * the caller's response stream, so another attempt starts from the same positions.
 */
#include "CurlHttpClient.h"

#include <cstdlib>
#include <istream>
#include <sstream>

#include <curl/curl.h>

#include "Crc64.h"
#include "HeaderLine.h"
#include "SdkLog.h"

namespace CloudStore {
namespace OSS {

namespace {

const char* const COMPONENT = "CurlHttpClient";

// Frees the header list however the transfer ends.
struct HeaderList {
    curl_slist* list = nullptr;
    ~HeaderList() { curl_slist_free_all(list); }
    void Append(const std::string& line)
    {
        // If the append fails, the list built so far is kept and the line is dropped.
        if (curl_slist* grown = curl_slist_append(list, line.c_str()))
            list = grown;
    }
};

// Handed to every callback of one transfer.
struct TransferContext {
    CURL* handle = nullptr;
    HttpRequest* request = nullptr;
    HttpResponse* response = nullptr;
    // Bytes moved in whichever direction the body flows; OnRead also uses it to cap the upload.
    std::int64_t transferred = 0;
    // -1 while unknown. For uploads it comes from the request's Content-Length, and for responses
    // from the length libcurl parsed once the headers end.
    std::int64_t contentLength = -1;
    bool firstBodyChunk = true;
    // Write position of the caller's stream before the first body byte; -1 means there is nothing
    // to rewind.
    std::streamoff recvBodyPos = -1;
    ProgressHook progress;
    bool checkCrc64 = false;
    std::uint64_t sendCrc64 = 0;
    std::uint64_t recvCrc64 = 0;
    RateLimiter* sendLimiter = nullptr;
    RateLimiter* recvLimiter = nullptr;
    // Last rate given to the handle in KiB/s, so libcurl is told only about changes.
    int sendSpeed = 0;
    int recvSpeed = 0;
};

// Header lines arrive one per call, e.g. "Content-Length: 123\r\n".
size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    auto* ctx = static_cast<TransferContext*>(user);
    const size_t length = size * count;
    // Any count other than length would make libcurl abort, so a missing context is ignored.
    if (ctx == nullptr || ctx->response == nullptr)
        return length;
    std::string name;
    std::string value;
    // Name/value lines go to the response. The blank line ending the headers triggers the read of
    // libcurl's parsed length, which becomes the progress total.
    if (SplitHeaderLine(data, length, name, value)) {
        ctx->response->SetHeader(name, value);
    } else if (length == 2 && data[0] == '\r' && data[1] == '\n' && ctx->response->HasHeader("Content-Length")) {
        curl_off_t contentLength = -1;
        if (curl_easy_getinfo(ctx->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &contentLength) == CURLE_OK)
            ctx->contentLength = static_cast<std::int64_t>(contentLength);
    }
    return length;
}

size_t OnWrite(char* data, size_t size, size_t count, void* user)
{
    auto* ctx = static_cast<TransferContext*>(user);
    const size_t length = size * count;
    // Returning 0 for non-empty data stops libcurl with CURLE_WRITE_ERROR, which Transfer reports
    // through WriteErrorMessage.
    if (ctx == nullptr || ctx->response == nullptr || length == 0)
        return 0;
    HttpResponse& response = *ctx->response;

    // The stream is chosen at the first chunk, once the status is known. A response with no body
    // bytes never gets here.
    if (ctx->firstBodyChunk) {
        long code = 0;
        curl_easy_getinfo(ctx->handle, CURLINFO_RESPONSE_CODE, &code);
        const auto& factory = ctx->request->GetResponseStreamFactory();
        // A 2xx body goes to the caller's stream, and its write position is saved so a failed
        // transfer can be rewound to it.
        if (code / 100 == 2 && factory) {
            response.SetBody(factory());
            if (const auto& body = response.Body()) {
                ctx->recvBodyPos = static_cast<std::streamoff>(body->tellp());
                if (SdkLogEnabled(LOG_DEBUG))
                    SdkLog(LOG_DEBUG, COMPONENT, "request(%p) setResponseBody, recvBodyPos:%lld",
                           static_cast<void*>(ctx->request), static_cast<long long>(ctx->recvBodyPos));
            }
        } else if (code / 100 == 2) {
            // Without a factory, the 2xx body is kept in memory from position 0.
            response.SetBody(std::make_shared<std::stringstream>());
            ctx->recvBodyPos = 0;
        } else {
            // Error bodies stay in memory and never reach the caller's stream.
            response.SetBody(std::make_shared<std::stringstream>());
        }
        ctx->firstBodyChunk = false;
    }

    const auto& body = response.Body();
    // A stream already in a failed state stops the transfer at once.
    if (!body || body->bad() || body->fail())
        return 0;
    body->write(data, static_cast<std::streamsize>(length));
    if (body->bad())
        return 0;

    ctx->transferred += static_cast<std::int64_t>(length);
    if (ctx->progress.callback)
        ctx->progress.callback(length, ctx->transferred, ctx->contentLength, ctx->progress.user);
    // The CRC covers exactly the bytes written and continues from the previous value.
    if (ctx->checkCrc64)
        ctx->recvCrc64 = Crc64Update(ctx->recvCrc64, data, length);
    return length;
}

size_t OnRead(char* buffer, size_t size, size_t count, void* user)
{
    auto* ctx = static_cast<TransferContext*>(user);
    if (ctx == nullptr || ctx->request == nullptr)
        return 0;
    const auto& body = ctx->request->Body();
    if (!body)
        return 0;
    std::int64_t wanted = static_cast<std::int64_t>(size * count);
    // A known length caps the upload at what remains. With length 100, 90 sent and a 16384-byte
    // buffer, it asks for 10.
    if (ctx->contentLength >= 0)
        wanted = std::min<std::int64_t>(wanted, ctx->contentLength - ctx->transferred);
    // Returning 0 tells libcurl the upload body is complete, as does a stream that yields nothing
    // below.
    if (wanted <= 0)
        return 0;
    body->read(buffer, static_cast<std::streamsize>(wanted));
    const auto got = static_cast<std::size_t>(body->gcount());
    if (got == 0)
        return 0;
    ctx->transferred += static_cast<std::int64_t>(got);
    if (ctx->progress.callback)
        ctx->progress.callback(got, ctx->transferred, ctx->contentLength, ctx->progress.user);
    if (ctx->checkCrc64)
        ctx->sendCrc64 = Crc64Update(ctx->sendCrc64, buffer, got);
    return got;
}

// Follows a limiter whose rate changes while the transfer runs.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* ctx = static_cast<TransferContext*>(user);
    if (ctx == nullptr)
        return 0;
    // Libcurl calls this periodically during the transfer. Rates are KiB/s, so 100 becomes 102400
    // bytes/s.
    if (ctx->sendLimiter != nullptr) {
        const int rate = ctx->sendLimiter->RateKiBps();
        if (rate != ctx->sendSpeed) {
            ctx->sendSpeed = rate;
            curl_easy_setopt(ctx->handle, CURLOPT_MAX_SEND_SPEED_LARGE, static_cast<curl_off_t>(rate) * 1024);
        }
    }
    if (ctx->recvLimiter != nullptr) {
        const int rate = ctx->recvLimiter->RateKiBps();
        if (rate != ctx->recvSpeed) {
            ctx->recvSpeed = rate;
            curl_easy_setopt(ctx->handle, CURLOPT_MAX_RECV_SPEED_LARGE, static_cast<curl_off_t>(rate) * 1024);
        }
    }
    // A non-zero return would abort the transfer.
    return 0;
}

int OnDebug(CURL* handle, curl_infotype type, char* data, size_t size, void*)
{
    int level;
    const char* format;
    // Only informational text and header lines are logged; other types return without output. The
    // data has no terminator, hence %.*s with its size.
    switch (type) {
    case CURLINFO_TEXT:
        level = LOG_INFO;
        format = "handle(%p)=> Info: %.*s";
        break;
    case CURLINFO_HEADER_IN:
        level = LOG_DEBUG;
        format = "handle(%p)=> Recv header: %.*s";
        break;
    case CURLINFO_HEADER_OUT:
        level = LOG_DEBUG;
        format = "handle(%p)=> Send header: %.*s";
        break;
    default:
        return 0;
    }
    if (SdkLogEnabled(level))
        SdkLog(level, COMPONENT, format, static_cast<void*>(handle), static_cast<int>(size), data);
    return 0;
}

// Starts from libcurl's write-error text and adds the state of the response body that caused it.
std::string WriteErrorMessage(const HttpResponse& response)
{
    std::string message = curl_easy_strerror(CURLE_WRITE_ERROR);
    const auto& body = response.Body();
    if (!body)
        message += ". Caused by content is null.";
    else if (body->bad())
        message += ". Caused by content is in bad state(Read/writing error on i/o operation).";
    else if (body->fail())
        message += ". Caused by content is in fail state(Logical error on i/o operation).";
    return message;
}

}  // namespace

CurlHttpClient::CurlHttpClient(const ClientConfig& config, CurlHandlePool::HandleFactory handleFactory)
    : pool_(config.maxConnections, config.stallTimeoutMs, config.connectTimeoutMs, std::move(handleFactory)),
      userAgent_(config.userAgent),
      proxyScheme_(config.proxyScheme),
      proxyHost_(config.proxyHost),
      proxyPort_(config.proxyPort),
      proxyUserName_(config.proxyUserName),
      proxyPassword_(config.proxyPassword),
      verifyPeer_(config.verifyPeer),
      caPath_(config.caPath),
      caFile_(config.caFile),
      networkInterface_(config.networkInterface),
      sendRateLimiter_(config.sendRateLimiter),
      recvRateLimiter_(config.recvRateLimiter)
{
}

std::shared_ptr<HttpResponse> CurlHttpClient::Transfer(const std::shared_ptr<HttpRequest>& request)
{
    void* const requestId = request.get();
    if (SdkLogEnabled(LOG_DEBUG))
        SdkLog(LOG_DEBUG, COMPONENT, "request(%p) enter makeRequest", requestId);

    HeaderList headers;
    // Headers with empty values are not sent.
    for (const auto& header : request->Headers())
        if (!header.second.empty())
            headers.Append(header.first + ": " + header.second);
    // An empty Expect header stops libcurl from waiting for a 100-continue reply before it sends
    // an upload body.
    headers.Append("Expect:");

    auto response = std::make_shared<HttpResponse>(request);
    std::streampos requestBodyPos = -1;
    // The read position is saved so it can be restored after the transfer, whatever the outcome.
    if (const auto& body = request->Body())
        requestBodyPos = body->tellg();

    CURL* handle = pool_.Acquire();
    if (SdkLogEnabled(LOG_DEBUG))
        SdkLog(LOG_DEBUG, COMPONENT, "request(%p) acquire curl handle:%p", requestId, handle);
    // Without a handle, no request is sent and the response gets a failure status built on
    // CURLE_FAILED_INIT and an empty body.
    if (handle == nullptr) {
        response->SetStatusCode(CURL_STATUS_BASE + CURLE_FAILED_INIT);
        response->SetStatusMessage(std::string(curl_easy_strerror(CURLE_FAILED_INIT)) +
                                   ".No libcurl handle could be made.");
        response->SetBody(std::make_shared<std::stringstream>());
        return response;
    }

    TransferContext ctx;
    ctx.handle = handle;
    ctx.request = request.get();
    ctx.response = response.get();
    // A declared Content-Length bounds what OnRead sends; a non-numeric value parses as 0, which
    // sends nothing.
    if (request->HasHeader("Content-Length"))
        ctx.contentLength = std::strtoll(request->Header("Content-Length").c_str(), nullptr, 10);
    ctx.progress = request->GetProgressHook();
    ctx.checkCrc64 = request->CheckCrc64();

    const std::string url = request->Url().Render();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    switch (request->GetMethod()) {
    case Method::Head:
        curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
        break;
    case Method::Post:
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        break;
    case Method::Put:
        curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
        break;
    case Method::Delete:
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "DELETE");
        break;
    default:
        break;
    }
    curl_easy_setopt(handle, CURLOPT_USERAGENT, userAgent_.c_str());
    // libcurl keeps pointers to headers, ctx and errorBuffer until perform returns. Release resets
    // the handle before these stack objects go away.
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.list);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &ctx);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, OnWrite);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &ctx);
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, OnRead);
    curl_easy_setopt(handle, CURLOPT_READDATA, &ctx);
    // Overrides the pool defaults, which leave verification off.
    if (verifyPeer_) {
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    }
    if (!caPath_.empty())
        curl_easy_setopt(handle, CURLOPT_CAPATH, caPath_.c_str());
    if (!caFile_.empty())
        curl_easy_setopt(handle, CURLOPT_CAINFO, caFile_.c_str());
    std::string proxy;
    if (!proxyHost_.empty()) {
        proxy = std::string(SchemeText(proxyScheme_)) + "://" + proxyHost_;
        curl_easy_setopt(handle, CURLOPT_PROXY, proxy.c_str());
        curl_easy_setopt(handle, CURLOPT_PROXYPORT, static_cast<long>(proxyPort_));
        curl_easy_setopt(handle, CURLOPT_PROXYUSERNAME, proxyUserName_.c_str());
        curl_easy_setopt(handle, CURLOPT_PROXYPASSWORD, proxyPassword_.c_str());
    }
    if (!networkInterface_.empty())
        curl_easy_setopt(handle, CURLOPT_INTERFACE, networkInterface_.c_str());
    // Verbose libcurl output goes through OnDebug only when logging is above warnings and an
    // output is set.
    if (ConfiguredLogLevel() > LOG_WARN && CurrentLogOutput()) {
        curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, OnDebug);
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &ctx);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    ctx.sendLimiter = sendRateLimiter_.get();
    ctx.recvLimiter = recvRateLimiter_.get();
    // Initial rates are read here, so OnProgress reapplies a rate only when it changes.
    if (sendRateLimiter_) {
        ctx.sendSpeed = sendRateLimiter_->RateKiBps();
        curl_easy_setopt(handle, CURLOPT_MAX_SEND_SPEED_LARGE, static_cast<curl_off_t>(ctx.sendSpeed) * 1024);
    }
    if (recvRateLimiter_) {
        ctx.recvSpeed = recvRateLimiter_->RateKiBps();
        curl_easy_setopt(handle, CURLOPT_MAX_RECV_SPEED_LARGE, static_cast<curl_off_t>(ctx.recvSpeed) * 1024);
    }

    const CURLcode result = curl_easy_perform(handle);
    long code = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code);
    if (result == CURLE_OK) {
        response->SetStatusCode(static_cast<int>(code));
    } else {
        // On a libcurl failure the HTTP code read above is discarded and the status becomes
        // CURL_STATUS_BASE plus the CURLcode.
        response->SetStatusCode(CURL_STATUS_BASE + result);
        if (result == CURLE_WRITE_ERROR)
            response->SetStatusMessage(WriteErrorMessage(*response));
        else
            response->SetStatusMessage(std::string(curl_easy_strerror(result)) + "." + errorBuffer);
    }

    const bool sending = request->GetMethod() == Method::Post || request->GetMethod() == Method::Put;
    // POST and PUT record the CRC of the bytes sent; every other method records the CRC of the
    // bytes received.
    request->SetCrc64Result(sending ? ctx.sendCrc64 : ctx.recvCrc64);
    request->SetTransferredBytes(ctx.transferred);

    // A failed transfer returns the handle marked, so the pool replaces it with a fresh one.
    pool_.Release(handle, result != CURLE_OK);

    if (const auto& body = response->Body()) {
        body->flush();
        // After a failure the caller's stream has its flags cleared and its write position moved
        // back to where this attempt began, so a retry overwrites the partial data. In-memory
        // bodies keep recvBodyPos at -1 only for non-2xx responses and keep what arrived.
        if (result != CURLE_OK && ctx.recvBodyPos >= 0) {
            if (SdkLogEnabled(LOG_DEBUG))
                SdkLog(LOG_DEBUG, COMPONENT, "request(%p) setResponseBody, tellp:%lld, recvBodyPos:%lld",
                       requestId, static_cast<long long>(body->tellp()),
                       static_cast<long long>(ctx.recvBodyPos));
            body->clear();
            body->seekp(ctx.recvBodyPos);
        }
    } else {
        // A response that delivered no body bytes, such as a HEAD, still gets an empty stream.
        response->SetBody(std::make_shared<std::stringstream>());
    }

    if (requestBodyPos != std::streampos(-1)) {
        // The request body is rewound even after success, so the same request can be sent again
        // from the same position.
        request->Body()->clear();
        request->Body()->seekg(requestBodyPos);
    }

    if (SdkLogEnabled(LOG_DEBUG))
        SdkLog(LOG_DEBUG, COMPONENT, "request(%p) leave makeRequest, CURLcode:%d, ResponseCode:%d", requestId,
               static_cast<int>(result), static_cast<int>(code));
    return response;
}

}  // namespace OSS
}  // namespace CloudStore
