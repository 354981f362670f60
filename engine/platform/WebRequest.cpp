#include "engine/platform/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>

#include "engine/core/Log.h"

namespace Engine::Platform {

struct WebRequests::Request {
    uint64_t id = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    WebRequestCallback callback;
    size_t maxBodyBytes = 0;
    bool tooLarge = false;
    bool done = false;
    WebResponse response;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

namespace {

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool HasWebScheme(const std::string& url) {
    auto startsWith = [&](const char* prefix) {
        size_t n = std::char_traits<char>::length(prefix);
        if (url.size() <= n) return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* request = static_cast<WebRequests::Request*>(user);
    size_t bytes = size * count;
    if (request->response.body.size() + bytes > request->maxBodyBytes) {
        request->tooLarge = true;
        return 0;  // makes curl abort the transfer with a write error
    }
    request->response.body.append(data, bytes);
    return bytes;
}

WebErrorKind KindOf(CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return WebErrorKind::Resolve;
        case CURLE_COULDNT_CONNECT:
            return WebErrorKind::Connect;
        case CURLE_OPERATION_TIMEDOUT:
            return WebErrorKind::Timeout;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CACERT_BADFILE:
            return WebErrorKind::Tls;
        case CURLE_FILESIZE_EXCEEDED:
            return WebErrorKind::TooLarge;
        case CURLE_TOO_MANY_REDIRECTS:
            return WebErrorKind::Redirects;
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
            return WebErrorKind::InvalidUrl;
        default:
            return WebErrorKind::Other;
    }
}

long Milliseconds(double seconds) {
    // Zero would mean "no limit" to curl; always keep one.
    return std::max(1L, static_cast<long>(seconds * 1000.0));
}

}  // namespace

WebRequests::WebRequests(FrameLoop* loop) : m_loop(loop) {
    GlobalInit();
    m_multi = curl_multi_init();
    if (!m_multi) Log::Error("The web request service could not start; every request will fail.");
    if (m_loop) m_hook = m_loop->AddHook(FramePhase::MainThread, [this] { Poll(); });
}

WebRequests::~WebRequests() {
    if (m_loop) m_loop->RemoveHook(m_hook);
    for (auto& [id, request] : m_requests) Release(*request);
    m_requests.clear();
    if (m_multi) curl_multi_cleanup(static_cast<CURLM*>(m_multi));
}

WebRequestId WebRequests::Get(const std::string& url, WebRequestCallback callback,
                              const WebRequestOptions& options) {
    return Start(url, nullptr, {}, std::move(callback), options);
}

WebRequestId WebRequests::Post(const std::string& url, const std::string& body, const std::string& contentType,
                               WebRequestCallback callback, const WebRequestOptions& options) {
    return Start(url, &body, contentType, std::move(callback), options);
}

WebRequestId WebRequests::Start(const std::string& url, const std::string* postBody, const std::string& contentType,
                                WebRequestCallback callback, const WebRequestOptions& options) {
    auto request = std::make_unique<Request>();
    request->id = ++m_nextId;
    request->callback = std::move(callback);
    request->maxBodyBytes = options.maxBodyBytes;
    Request& r = *request;
    m_requests.emplace(r.id, std::move(request));

    // Refusals are delivered like any other failure: on the next poll.
    auto refuse = [&](WebErrorKind kind, std::string error) {
        r.done = true;
        r.response.errorKind = kind;
        r.response.error = std::move(error);
        return WebRequestId{r.id};
    };
    if (!HasWebScheme(url)) return refuse(WebErrorKind::InvalidUrl, "Not an http or https address: '" + url + "'");
    if (!m_multi) return refuse(WebErrorKind::Other, "The web request service is not running");

    r.easy = curl_easy_init();
    if (!r.easy) return refuse(WebErrorKind::Other, "Could not create a web request");
    CURL* easy = r.easy;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, options.maxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(std::max(0, options.maxRedirects)));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, Milliseconds(options.timeoutSeconds));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                     Milliseconds(std::min(options.connectTimeoutSeconds, options.timeoutSeconds)));
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBodyBytes));
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Ragflip/1");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &r);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, r.errorBuffer);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &r);
    for (const std::string& header : options.headers) r.headers = curl_slist_append(r.headers, header.c_str());
    if (postBody) {
        if (!contentType.empty())
            r.headers = curl_slist_append(r.headers, ("Content-Type: " + contentType).c_str());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody->size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, postBody->c_str());
    }
    if (r.headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, r.headers);

    if (curl_multi_add_handle(static_cast<CURLM*>(m_multi), easy) != CURLM_OK) {
        Release(r);
        return refuse(WebErrorKind::Other, "Could not start the web request");
    }
    return WebRequestId{r.id};
}

void WebRequests::Cancel(WebRequestId request) {
    auto it = m_requests.find(request.id);
    if (it == m_requests.end()) return;
    Release(*it->second);
    m_requests.erase(it);
}

void WebRequests::Release(Request& request) {
    if (request.easy) {
        if (m_multi) curl_multi_remove_handle(static_cast<CURLM*>(m_multi), request.easy);
        curl_easy_cleanup(request.easy);
        request.easy = nullptr;
    }
    if (request.headers) {
        curl_slist_free_all(request.headers);
        request.headers = nullptr;
    }
}

void WebRequests::Finish(Request& request, int curlCode) {
    WebResponse& response = request.response;
    long status = 0;
    curl_easy_getinfo(request.easy, CURLINFO_RESPONSE_CODE, &status);
    response.statusCode = status;
    auto code = static_cast<CURLcode>(curlCode);
    if (request.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        response.errorKind = WebErrorKind::TooLarge;
        response.error = "The answer is larger than " + std::to_string(request.maxBodyBytes) + " bytes";
    } else if (code != CURLE_OK) {
        response.errorKind = KindOf(code);
        response.error = request.errorBuffer[0] ? std::string(request.errorBuffer) : curl_easy_strerror(code);
    } else if (status >= 400) {
        response.errorKind = WebErrorKind::Http;
        response.error = "HTTP status " + std::to_string(status);
    } else if (status >= 300) {
        // Only reached when redirects are not followed (maxRedirects 0).
        response.errorKind = WebErrorKind::Redirects;
        response.error = "HTTP status " + std::to_string(status) + " (redirect not followed)";
    } else if (status < 200) {
        response.errorKind = WebErrorKind::Other;
        response.error = "No complete answer (status " + std::to_string(status) + ")";
    } else {
        response.success = true;
    }
    if (!response.success && request.tooLarge) response.body.clear();  // a cut answer is never used
    request.done = true;
    Release(request);
}

void WebRequests::Poll() {
    if (m_requests.empty()) return;
    if (m_multi) {
        auto* multi = static_cast<CURLM*>(m_multi);
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            Request* request = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &request);
            if (request) Finish(*request, message->data.result);
        }
    }
    // Deliver after the transfers are settled: a callback may start or
    // cancel requests (a cancelled one is skipped even if it finished).
    std::vector<uint64_t> finished;
    for (const auto& [id, request] : m_requests)
        if (request->done) finished.push_back(id);
    for (uint64_t id : finished) {
        auto it = m_requests.find(id);
        if (it == m_requests.end()) continue;
        std::unique_ptr<Request> request = std::move(it->second);
        m_requests.erase(it);
        if (request->callback) request->callback(request->response);
    }
}

}  // namespace Engine::Platform
