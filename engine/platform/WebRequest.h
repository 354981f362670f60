#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/FrameLoop.h"

namespace Engine::Platform {

// Limits of one request. Certificate checks are always on and cannot be
// turned off here.
struct WebRequestOptions {
    double timeoutSeconds = 10.0;         // the whole request, connecting included
    double connectTimeoutSeconds = 5.0;   // capped by timeoutSeconds
    size_t maxBodyBytes = 4 * 1024 * 1024;  // a longer answer aborts the request and fails it
    int maxRedirects = 3;                 // 0 refuses every redirect; see JudgeRedirect
    std::vector<std::string> headers;     // "Name: value", never sent on to another host
};

enum class WebErrorKind {
    None,
    InvalidUrl,  // empty, or not http:// / https://
    Resolve,     // the host name could not be resolved
    Connect,     // refused or unreachable
    Timeout,
    Tls,         // certificate or handshake failure
    Http,        // the server answered with status 400 or above
    TooLarge,    // the body exceeded maxBodyBytes
    Redirects,   // more redirects than allowed, or one that was not to be followed
    Other,
};

struct WebResponse {
    bool success = false;     // true only for a complete answer with status below 400
    long statusCode = 0;      // 0 when no answer arrived
    std::string body;         // what arrived (also for HTTP errors), at most maxBodyBytes
    WebErrorKind errorKind = WebErrorKind::None;
    std::string error;        // a readable reason when !success
};

using WebRequestCallback = std::function<void(const WebResponse&)>;

// What a redirect from one address to another may do: continue with the
// request's custom headers (same scheme, host and port), continue without
// them (another host), or not at all (https to http, or not a web address).
enum class RedirectVerdict { Follow, FollowWithoutHeaders, Refuse };
RedirectVerdict JudgeRedirect(const std::string& from, const std::string& to);

struct WebRequestId {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

// Sends web requests; every callback runs on the main thread, never inside
// the call that started the request.
class IWebRequests {
public:
    virtual ~IWebRequests() = default;
    virtual WebRequestId Get(const std::string& url, WebRequestCallback callback,
                             const WebRequestOptions& options = {}) = 0;
    virtual WebRequestId Post(const std::string& url, const std::string& body, const std::string& contentType,
                              WebRequestCallback callback, const WebRequestOptions& options = {}) = 0;
    // The request's callback never runs after this. Unknown ids are ignored.
    virtual void Cancel(WebRequestId request) = 0;
};

// libcurl's multi interface, advanced without blocking once per frame in the
// loop's MainThread phase (or by calling Poll when no loop is given).
// Requests still running when the service goes away are dropped without
// their callbacks.
class WebRequests final : public IWebRequests {
public:
    explicit WebRequests(FrameLoop* loop = FrameLoop::Current());
    ~WebRequests() override;
    WebRequests(const WebRequests&) = delete;
    WebRequests& operator=(const WebRequests&) = delete;

    WebRequestId Get(const std::string& url, WebRequestCallback callback,
                     const WebRequestOptions& options = {}) override;
    WebRequestId Post(const std::string& url, const std::string& body, const std::string& contentType,
                      WebRequestCallback callback, const WebRequestOptions& options = {}) override;
    void Cancel(WebRequestId request) override;

    // Advances the transfers and delivers finished ones.
    void Poll();
    // Requests started and not yet delivered.
    size_t Pending() const { return m_requests.size(); }

    struct Request;  // one transfer (internal)

private:
    WebRequestId Start(const std::string& url, const std::string* postBody, const std::string& contentType,
                       WebRequestCallback callback, const WebRequestOptions& options);
    void Finish(Request& request, int curlCode);
    // Restarts the transfer at the Location; false (the response says why)
    // when the redirect may not be followed.
    bool FollowRedirect(Request& request, long status);
    void Release(Request& request);

    FrameLoop* m_loop = nullptr;
    HookHandle m_hook;
    void* m_multi = nullptr;  // CURLM*
    std::map<uint64_t, std::unique_ptr<Request>> m_requests;
    uint64_t m_nextId = 0;
};

}  // namespace Engine::Platform
