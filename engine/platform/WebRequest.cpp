/*
 * Runs HTTP transfers on one libcurl multi handle and hands each result to its callback from Poll.
 * Get and Post both go through Start, which files a Request under its id and adds a curl easy
 * handle to the multi. Poll advances the transfers and passes each completed one to Finish, which
 * either sends it on its way again through FollowRedirect or settles the response, frees the
 * handle and sets done. Only then does Poll remove the done requests from the map and call back. A
 * refusal in Start takes the same last step, so the caller sees one path for success and failure.
 */
#include "engine/platform/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/core/OutsideText.h"

namespace Engine::Platform {

// Curl keeps raw pointers to this object (write target, private pointer, error buffer), so it must
// stay at one address while easy exists. The map holds it by unique_ptr, so inserting or erasing
// other requests doesn't move it. easy is null for a request refused before a handle was made and
// again after Release; done alone says that the response is ready to deliver.
struct WebRequests::Request {
    uint64_t id = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string url;  // of the current hop
    std::string contentType;
    std::vector<std::string> customHeaders;  // sent to the first host only
    bool post = false;
    bool followRedirects = false;
    int redirectsLeft = 0;
    double timeoutSeconds = 0;
    double connectTimeoutSeconds = 0;
    // Fixed once in Start and never extended, so a chain of redirects can't stretch the request
    // beyond its own timeout.
    std::chrono::steady_clock::time_point deadline;
    WebRequestCallback callback;
    size_t maxBodyBytes = 0;
    bool tooLarge = false;
    bool done = false;
    WebResponse response;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

namespace {

// Curl's global setup should run once before other curl calls; call_once keeps that true when
// several services are constructed, even from different threads.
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

// Curl calls this for each piece of the body, and any return value other than the piece's size
// ends the transfer. The limit itself is still allowed: with a limit of 1000 and 900 bytes stored,
// a piece of 100 is kept and one of 101 aborts, with nothing of that piece appended.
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

// A connection attempt that runs out of time also comes as CURLE_OPERATION_TIMEDOUT, so it is
// reported as Timeout and not as Connect. The write error caused by WriteBody would land in the
// default case, which is why Finish tests tooLarge before it asks here.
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

// The cast drops fractions of a millisecond: 2.5 seconds give 2500, while 0.0004 seconds give 0
// and are raised to 1.
long Milliseconds(double seconds) {
    // Zero would mean "no limit" to curl; always keep one.
    return std::max(1L, static_cast<long>(seconds * 1000.0));
}

// Two addresses count as the same place only when scheme, host and port all match. The defaulted
// comparison includes valid too, but JudgeRedirect has ruled out invalid origins before it
// compares.
struct Origin {
    std::string scheme, host, port;
    bool valid = false;
    bool operator==(const Origin&) const = default;
};

// Leaves valid false when the address can't be parsed or one of the three parts can't be read. No
// default scheme is requested from the parser, so an address without a scheme is invalid as well.
Origin OriginOf(const std::string& url) {
    Origin origin;
    CURLU* parsed = curl_url();
    if (!parsed) return origin;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        // Curl allocates the text, so it is copied out and freed with curl_free. Lowercasing makes
        // hosts that differ only in case compare equal.
        auto part = [&](CURLUPart which, std::string& out, unsigned flags) {
            char* text = nullptr;
            if (curl_url_get(parsed, which, &text, flags) != CURLUE_OK) return false;
            out = text;
            curl_free(text);
            std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
            return true;
        };
        // CURLU_DEFAULT_PORT fills in the scheme's port when the address names none, so an https
        // address without a port equals the same one with port 443.
        origin.valid = part(CURLUPART_SCHEME, origin.scheme, 0) && part(CURLUPART_HOST, origin.host, 0) &&
                       part(CURLUPART_PORT, origin.port, CURLU_DEFAULT_PORT);
    }
    curl_url_cleanup(parsed);
    return origin;
}

// The caller owns the list and must keep it until the handle no longer uses it, because curl
// stores only the pointer to it. The strings are copied by curl_slist_append, so the temporary
// Content-Type text may go at once. With nothing to send the result is null.
curl_slist* HeaderList(const std::vector<std::string>& custom, const std::string& contentType) {
    curl_slist* list = nullptr;
    for (const std::string& header : custom) list = curl_slist_append(list, header.c_str());
    if (!contentType.empty()) list = curl_slist_append(list, ("Content-Type: " + contentType).c_str());
    return list;
}

void SetTimeouts(CURL* easy, const WebRequests::Request& r);

}  // namespace

// Pure decision with no request state; FollowRedirect calls it with the address of the current
// hop, not the first one. Going from http to https on the same host is allowed but changes the
// origin, so it yields FollowWithoutHeaders.
RedirectVerdict JudgeRedirect(const std::string& from, const std::string& to) {
    Origin source = OriginOf(from);
    Origin target = OriginOf(to);
    if (!source.valid || !target.valid) return RedirectVerdict::Refuse;
    if (target.scheme != "http" && target.scheme != "https") return RedirectVerdict::Refuse;
    // What was asked for over TLS never continues in plain text.
    if (source.scheme == "https" && target.scheme != "https") return RedirectVerdict::Refuse;
    return source == target ? RedirectVerdict::Follow : RedirectVerdict::FollowWithoutHeaders;
}

namespace {

// Called in Start and again for each hop, since curl's timeout counts from the start of a single
// transfer. With a limit of 10 seconds and 7 spent on the first hop, the next gets 3000 ms in
// total, and a connect limit of 5 seconds shrinks to 3000 ms too.
void SetTimeouts(CURL* easy, const WebRequests::Request& r) {
    // One limit for the whole request, every redirect hop included.
    double left = std::chrono::duration<double>(r.deadline - std::chrono::steady_clock::now()).count();
    // A deadline already passed leaves a tiny positive time, so the transfer ends with curl's
    // ordinary timeout.
    left = std::max(left, 0.001);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, Milliseconds(left));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(std::min(r.connectTimeoutSeconds, left)));
}

}  // namespace

// Without a loop no hook is installed and the owner has to call Poll. A failed multi handle
// doesn't stop construction: Start checks for it and turns each request into a failure that is
// still delivered.
WebRequests::WebRequests(FrameLoop* loop) : m_loop(loop) {
    GlobalInit();
    m_multi = curl_multi_init();
    if (!m_multi) Log::Error("The web request service could not start; every request will fail.");
    if (m_loop) m_hook = m_loop->AddHook(FramePhase::MainThread, [this] { Poll(); });
}

// The hook captures this, so it goes first. The easy handles must then leave the multi and be
// cleaned up before the multi itself is destroyed.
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

// A null postBody means GET; an empty but non-null body is still a POST.
WebRequestId WebRequests::Start(const std::string& url, const std::string* postBody, const std::string& contentType,
                                WebRequestCallback callback, const WebRequestOptions& options) {
    auto request = std::make_unique<Request>();
    // Incremented before use, so the first id is 1 and 0 stays free to mean no request.
    request->id = ++m_nextId;
    request->callback = std::move(callback);
    request->maxBodyBytes = options.maxBodyBytes;
    request->url = url;
    request->contentType = postBody ? contentType : std::string();
    request->customHeaders = options.headers;
    request->post = postBody != nullptr;
    request->followRedirects = options.maxRedirects > 0;
    request->redirectsLeft = std::max(0, options.maxRedirects);
    request->timeoutSeconds = options.timeoutSeconds;
    request->connectTimeoutSeconds = std::min(options.connectTimeoutSeconds, options.timeoutSeconds);
    request->deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(std::max(0.001, options.timeoutSeconds)));
    // The reference stays good after the move into the map, since only the unique_ptr changes
    // hands and not the object.
    Request& r = *request;
    m_requests.emplace(r.id, std::move(request));

    // Refusals are delivered like any other failure: on the next poll.
    auto refuse = [&](WebErrorKind kind, std::string error) {
        r.done = true;
        r.response.errorKind = kind;
        r.response.error = std::move(error);
        return WebRequestId{r.id};
    };
    if (!HasWebScheme(url)) return refuse(WebErrorKind::InvalidUrl, "Not an http or https address: '" + Excerpt(url) + "'");
    if (!m_multi) return refuse(WebErrorKind::Other, "The web request service is not running");

    r.easy = curl_easy_init();
    if (!r.easy) return refuse(WebErrorKind::Other, "Could not create a web request");
    CURL* easy = r.easy;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    // Curl itself is held to the two schemes as well, a second barrier behind HasWebScheme that
    // also covers the addresses set for later hops.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps curl from using signals for its timeouts, which would disturb a program with several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Redirects are followed here, hop by hop (Finish), so each can be judged:
    // never from https to http, and custom headers only to the first host.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    SetTimeouts(easy, r);
    // Lets curl give up early when the server announces a length above the limit. A body with no
    // announced length is caught by the count in WriteBody.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBodyBytes));
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Ragflip/1");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &r);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, r.errorBuffer);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &r);
    r.headers = HeaderList(r.customHeaders, r.contentType);
    if (postBody) {
        // The size has to be set before COPYPOSTFIELDS: curl then copies exactly that many bytes,
        // where it would otherwise stop at the first zero byte. The copy frees the caller's body
        // from having to outlive this call.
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

// Dropping the request from the map is what silences its callback, even when it is done and
// waiting in Poll. A callback that cancels its own id does nothing here, as Poll has already taken
// it out.
void WebRequests::Cancel(WebRequestId request) {
    auto it = m_requests.find(request.id);
    if (it == m_requests.end()) return;
    Release(*it->second);
    m_requests.erase(it);
}

// Can be called repeatedly, since both pointers are nulled. The handle leaves the multi before it
// is cleaned up, and the header list is freed last because the handle refers to it until then.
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

// Reuses the same easy handle for the next hop. On true the request is running again and its
// response is blank; on false Finish completes it with the reason stored here.
bool WebRequests::FollowRedirect(Request& request, long status) {
    char* location = nullptr;
    curl_easy_getinfo(request.easy, CURLINFO_REDIRECT_URL, &location);
    WebResponse& response = request.response;
    auto refuse = [&](std::string why) {
        response.errorKind = WebErrorKind::Redirects;
        response.error = std::move(why);
        return false;
    };
    if (!location) return refuse("HTTP status " + std::to_string(status) + " without a usable Location");
    // With maxRedirects 3 the counter goes 3, 2, 1, 0 over three followed hops, and a fourth
    // redirect is refused.
    if (request.redirectsLeft == 0) return refuse("More redirects than allowed");
    // Copied because the text belongs to the easy handle, which is about to be changed and
    // restarted.
    const std::string target = location;
    const RedirectVerdict verdict = JudgeRedirect(request.url, target);
    if (verdict == RedirectVerdict::Refuse)
        return refuse("Refused a redirect from '" + Excerpt(request.url) + "' to '" + Excerpt(target) + "'");

    auto* multi = static_cast<CURLM*>(m_multi);
    // A finished handle stays in the multi until removed, and it has to be removed and added again
    // to start another transfer.
    curl_multi_remove_handle(multi, request.easy);
    --request.redirectsLeft;
    request.url = target;
    // The headers are cleared for good, so a chain that leaves the first origin and later returns
    // to it doesn't send them again. The content type is kept apart and survives here.
    if (verdict == RedirectVerdict::FollowWithoutHeaders) request.customHeaders.clear();
    // 303 always, and 301/302 for a POST as browsers do, continue as a GET.
    if (request.post && (status == 301 || status == 302 || status == 303)) {
        request.post = false;
        request.contentType.clear();
        curl_easy_setopt(request.easy, CURLOPT_HTTPGET, 1L);
    } else if (status == 303) {
        curl_easy_setopt(request.easy, CURLOPT_HTTPGET, 1L);
    }
    curl_slist* headers = HeaderList(request.customHeaders, request.contentType);
    // The new list, possibly null, replaces the old one in the handle before the old one is freed,
    // so the handle never points at freed memory.
    curl_easy_setopt(request.easy, CURLOPT_HTTPHEADER, headers);
    if (request.headers) curl_slist_free_all(request.headers);
    request.headers = headers;
    curl_easy_setopt(request.easy, CURLOPT_URL, request.url.c_str());
    SetTimeouts(request.easy, request);
    // Drops the redirect's own body and status, otherwise the next answer would be appended to it
    // and its size counted against the limit.
    response = WebResponse{};
    request.tooLarge = false;
    request.errorBuffer[0] = '\0';
    if (curl_multi_add_handle(multi, request.easy) != CURLM_OK) return refuse("Could not follow the redirect");
    return true;
}

// Called once for each completed hop. A followed redirect returns early with done still false; the
// other paths set done and release the handle, leaving just the response for Poll to deliver.
void WebRequests::Finish(Request& request, int curlCode) {
    WebResponse& response = request.response;
    long status = 0;
    curl_easy_getinfo(request.easy, CURLINFO_RESPONSE_CODE, &status);
    response.statusCode = status;
    auto code = static_cast<CURLcode>(curlCode);
    const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    if (code == CURLE_OK && !request.tooLarge && redirect && request.followRedirects) {
        if (FollowRedirect(request, status)) return;
        response.success = false;
        response.body.clear();
        request.done = true;
        Release(request);
        return;
    }
    // Checked before the curl code, because an abort from WriteBody arrives as a plain write error
    // that would hide the real cause.
    if (request.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        response.errorKind = WebErrorKind::TooLarge;
        response.error = "The answer is larger than " + std::to_string(request.maxBodyBytes) + " bytes";
    } else if (code != CURLE_OK) {
        response.errorKind = KindOf(code);
        // The buffer holds curl's specific message when there is one; an empty buffer falls back
        // to the general text for the code.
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
        // Does whatever work is possible now and returns without waiting, so a slow server doesn't
        // hold up the frame.
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            Request* request = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &request);
            // Finish may remove the handle from the multi, which invalidates message. The result
            // is passed by value and the loop fetches a new message next.
            if (request) Finish(*request, message->data.result);
        }
    }
    // Deliver after the transfers are settled: a callback may start or
    // cancel requests (a cancelled one is skipped even if it finished).
    std::vector<uint64_t> finished;
    // Ids are collected first because callbacks may change the map while it would be iterated. The
    // map is sorted by id, so requests finishing in the same poll are delivered in the order they
    // were started. One that is started and refused inside a callback isn't in this list and waits
    // for the next poll.
    for (const auto& [id, request] : m_requests)
        if (request->done) finished.push_back(id);
    for (uint64_t id : finished) {
        auto it = m_requests.find(id);
        if (it == m_requests.end()) continue;
        // Taken out of the map before the call, so Pending no longer counts it and the response
        // stays alive until its callback returns.
        std::unique_ptr<Request> request = std::move(it->second);
        m_requests.erase(it);
        if (request->callback) request->callback(request->response);
    }
}

}  // namespace Engine::Platform
