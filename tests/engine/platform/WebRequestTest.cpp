/*
 * Tests an HTTP client whose answers arrive through callbacks from the frame loop, against a small
 * server on the local machine. A request is started with Get or Post, and the tests then run
 * frames until the callback has stored the response. They cover delivery, the kinds of failure,
 * redirects and which headers survive them, cancelling, and https. Because callbacks run inside
 * frames, a test that stops running frames receives nothing.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"
#include "engine/platform/WebRequest.h"
#include "tests/engine/platform/LoopbackServer.h"

using namespace Engine;
using namespace Engine::Platform;
using TestSupport::LoopbackServer;
using TestSupport::RunFramesUntil;

namespace {

struct WebRequestFixture : ::testing::Test {
    LoopbackServer server;  // first: the client closes its kept-alive connections before the server stops
    FrameLoop loop{std::make_unique<SimulatedClock>(60.0)};
    // Declared last and so destroyed first, while the loop and the server it uses still exist.
    WebRequests requests{&loop};

    // Sends a GET and runs frames until its answer arrives.
    WebResponse Fetch(const std::string& url, const WebRequestOptions& options = {}) {
        // Stays empty until the callback runs, which tells a missing answer from a failed one. If
        // the frames run out, the failure is recorded with the address and a default response is
        // returned.
        std::optional<WebResponse> answer;
        requests.Get(url, [&](const WebResponse& response) { answer = response; }, options);
        EXPECT_TRUE(RunFramesUntil(loop, [&] { return answer.has_value(); })) << url;
        return answer.value_or(WebResponse{});
    }
};

}  // namespace

TEST_F(WebRequestFixture, SuccessDeliversTheBodyOnTheMainThreadNeverInsideGet) {
    bool delivered = false;
    std::thread::id deliveredOn;
    std::string body;
    requests.Get(server.Url("/hello"), [&](const WebResponse& response) {
        delivered = true;
        deliveredOn = std::this_thread::get_id();
        body = response.body;
        EXPECT_TRUE(response.success);
        EXPECT_EQ(response.statusCode, 200);
        EXPECT_EQ(response.errorKind, WebErrorKind::None);
    });
    // Even a fast answer may not arrive before a frame has run, so callers can finish their own
    // set-up after Get returns.
    EXPECT_FALSE(delivered);
    ASSERT_TRUE(RunFramesUntil(loop, [&] { return delivered; }));
    // The frames run on the test's thread, so the callback must have run there too, not on a
    // network thread.
    EXPECT_EQ(deliveredOn, std::this_thread::get_id());
    EXPECT_EQ(body, "hello world");
    EXPECT_EQ(requests.Pending(), 0u);
}

TEST_F(WebRequestFixture, FailuresAreReportedAsFailuresWithAReason) {
    WebRequestOptions shortTimeout;
    shortTimeout.timeoutSeconds = 0.3;
    WebRequestOptions smallBody;
    smallBody.maxBodyBytes = 1000;
    WebRequestOptions noRedirects;
    noRedirects.maxRedirects = 0;
    // Nothing listens on this port, so the connection is refused at once and no time-out is
    // needed.
    const std::string refused = "http://127.0.0.1:" + std::to_string(LoopbackServer::ClosedPort()) + "/";

    struct Case {
        const char* name;
        std::string url;
        WebRequestOptions options;
        WebErrorKind kind;
    };
    // The size limit is tested twice, because a body may announce its length or just keep coming;
    // the second has to be counted as it arrives. The redirect cases reach the same error kind
    // through a loop, a limit of zero and a scheme that is not allowed.
    const std::vector<Case> cases = {
        {"not found", server.Url("/missing"), {}, WebErrorKind::Http},
        {"time-out", server.Url("/slow"), shortTimeout, WebErrorKind::Timeout},
        {"announced body too large", server.Url("/big"), smallBody, WebErrorKind::TooLarge},
        {"streamed body too large", server.Url("/stream"), smallBody, WebErrorKind::TooLarge},
        {"connection refused", refused, {}, WebErrorKind::Connect},
        {"redirect loop", server.Url("/loop"), {}, WebErrorKind::Redirects},
        {"redirect refused", server.Url("/redirect"), noRedirects, WebErrorKind::Redirects},
        {"redirect to another scheme", server.Url("/to-ftp"), {}, WebErrorKind::Redirects},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WebResponse response = Fetch(c.url, c.options);
        EXPECT_FALSE(response.success);
        EXPECT_EQ(response.errorKind, c.kind) << response.error;
        EXPECT_FALSE(response.error.empty());
        // A body over the limit is dropped whole, so no caller can mistake a cut-off body for a
        // full one.
        if (c.kind == WebErrorKind::TooLarge) {
            EXPECT_TRUE(response.body.empty());
        }
    }
}

// An HTTP error is still a complete answer, so unlike an oversized one it keeps its body.
TEST_F(WebRequestFixture, NotFoundKeepsTheStatusAndTheBody) {
    WebResponse response = Fetch(server.Url("/missing"));
    EXPECT_EQ(response.statusCode, 404);
    EXPECT_EQ(response.body, "nope");
    EXPECT_EQ(response.error, "HTTP status 404");
}

TEST_F(WebRequestFixture, AddressesOtherThanHttpAreRefusedOnTheNextFrame) {
    // The last two have no scheme and no host.
    for (const char* url : {"", "ftp://127.0.0.1/", "file:///etc/passwd", "127.0.0.1/hello", "http://"}) {
        SCOPED_TRACE(url);
        std::optional<WebResponse> answer;
        requests.Get(url, [&](const WebResponse& response) { answer = response; });
        EXPECT_FALSE(answer.has_value());
        // One frame is enough, as nothing goes over the network. The refusal still comes through
        // the callback and not from inside Get, so callers have a single path for errors.
        loop.RunFrame();
        ASSERT_TRUE(answer.has_value());
        EXPECT_FALSE(answer->success);
        EXPECT_EQ(answer->errorKind, WebErrorKind::InvalidUrl);
    }
}

TEST_F(WebRequestFixture, RedirectsAreFollowedWithinTheLimitAndPostSendsItsBody) {
    WebResponse redirected = Fetch(server.Url("/redirect"));
    EXPECT_TRUE(redirected.success) << redirected.error;
    EXPECT_EQ(redirected.body, "hello world");

    std::optional<WebResponse> echo;
    // The server sends the posted body back, so equal text shows that it arrived unchanged.
    requests.Post(server.Url("/echo"), "{\"a\":1}", "application/json",
                  [&](const WebResponse& response) { echo = response; });
    ASSERT_TRUE(RunFramesUntil(loop, [&] { return echo.has_value(); }));
    EXPECT_TRUE(echo->success);
    EXPECT_EQ(echo->body, "{\"a\":1}");
}

TEST(WebRequestRedirects, AreJudgedBySchemeAndOrigin) {
    struct Case {
        const char* from;
        const char* to;
        RedirectVerdict verdict;
    };
    const Case cases[] = {
        {"https://a.test/x", "https://a.test/y", RedirectVerdict::Follow},
        {"https://a.test/x", "https://A.TEST:443/y", RedirectVerdict::Follow},
        {"http://a.test/x", "https://a.test/y", RedirectVerdict::FollowWithoutHeaders},  // another port
        {"https://a.test/x", "http://a.test/y", RedirectVerdict::Refuse},
        {"HTTPS://a.test/x", "http://a.test:443/y", RedirectVerdict::Refuse},
        {"https://a.test/x", "https://b.test/y", RedirectVerdict::FollowWithoutHeaders},
        {"https://a.test/x", "https://a.test:8443/y", RedirectVerdict::FollowWithoutHeaders},
        {"http://a.test/x", "http://b.test/y", RedirectVerdict::FollowWithoutHeaders},
        {"http://a.test/x", "ftp://a.test/y", RedirectVerdict::Refuse},
        {"http://a.test/x", "file:///etc/passwd", RedirectVerdict::Refuse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        EXPECT_EQ(JudgeRedirect(c.from, c.to), c.verdict);
    }
}

TEST_F(WebRequestFixture, CustomHeadersFollowARedirectOnlyToTheSameHost) {
    WebRequestOptions options;
    options.headers = {"X-Token: secret"};
    // The server answers with the token it received, so the body shows whether the header was
    // sent.
    EXPECT_EQ(Fetch(server.Url("/token"), options).body, "secret");
    WebResponse same = Fetch(server.Url("/to-token"), options);
    EXPECT_TRUE(same.success) << same.error;
    EXPECT_EQ(same.body, "secret");
    WebResponse other = Fetch(server.Url("/to-other-host"), options);
    // The redirect to the other host is still followed and succeeds; it is the header that is left
    // behind, which gives an empty body.
    EXPECT_TRUE(other.success) << other.error;
    EXPECT_EQ(other.statusCode, 200);
    EXPECT_EQ(other.body, "") << "the header went on to another host";
}

TEST_F(WebRequestFixture, CancelledOrAbandonedRequestsNeverCallBack) {
    bool cancelledCalled = false;
    WebRequestId slow = requests.Get(server.Url("/slow"), [&](const WebResponse&) { cancelledCalled = true; });
    loop.RunFrame();  // the request is under way
    requests.Cancel(slow);
    // Cancelling removes the request at once, without waiting for the server.
    EXPECT_EQ(requests.Pending(), 0u);
    server.Release();
    // These frames give a late answer the chance to be delivered wrongly.
    for (int i = 0; i < 20; ++i) loop.RunFrame();
    EXPECT_FALSE(cancelledCalled);

    bool abandonedCalled = false;
    {
        // Without a loop no frame can deliver the answer, so a call could only come from the
        // destructor, which must drop open requests silently.
        WebRequests shortLived(nullptr);
        shortLived.Get(server.Url("/hello"), [&](const WebResponse&) { abandonedCalled = true; });
    }
    EXPECT_FALSE(abandonedCalled);
}

TEST(WebRequestsTls, CertificatesAreCheckedAgainstAPlainServer) {
    // An https request to a plain-HTTP server must fail the handshake, not
    // fall back to plain text.
    LoopbackServer server;
    FrameLoop loop{std::make_unique<SimulatedClock>(60.0)};
    WebRequests requests{&loop};
    std::string url = server.Url("/hello");
    // Replaces the four letters of "http" and keeps host and port, so the TLS handshake goes to
    // the plain server.
    url.replace(0, 4, "https");
    std::optional<WebResponse> answer;
    WebRequestOptions options;
    options.timeoutSeconds = 3.0;
    requests.Get(url, [&](const WebResponse& response) { answer = response; }, options);
    ASSERT_TRUE(RunFramesUntil(loop, [&] { return answer.has_value(); }));
    EXPECT_FALSE(answer->success);
    // The exact kind is left open; what counts is that the request fails with a reason.
    EXPECT_NE(answer->errorKind, WebErrorKind::None);
}
