#pragma once

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"

namespace TestSupport {

// An HTTP server on 127.0.0.1 and a free port, serving a few fixed routes:
//   /hello      200 "hello world"
//   /missing    404 "nope"
//   /slow       waits until Release() (or 5 s), then 200 "late"
//   /big        200 with a body of BigBytes bytes (length announced)
//   /stream     200 with BigBytes bytes sent chunked (no length announced)
//   /redirect   302 to /hello;  /loop  302 to itself
//   POST /echo  200 with the request body
//   /token      200 with the request's X-Token header (empty when absent)
//   /to-token   302 to /token;  /to-other-host  302 to /token on "localhost"
//   /to-ftp     302 to an ftp:// address
class LoopbackServer {
public:
    static constexpr size_t BigBytes = 64 * 1024;

    LoopbackServer() {
        m_server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello world", "text/plain");
        });
        m_server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("nope", "text/plain");
        });
        m_server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(m_mutex);
            m_cv.wait_for(lock, std::chrono::seconds(5), [this] { return m_released; });
            res.set_content("late", "text/plain");
        });
        m_server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(BigBytes, 'x'), "text/plain");
        });
        m_server.Get("/stream", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
                if (offset >= BigBytes) {
                    sink.done();
                    return true;
                }
                std::string chunk(4096, 'y');
                return sink.write(chunk.data(), chunk.size());
            });
        });
        m_server.Get("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
        m_server.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        m_server.Get("/token", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("X-Token"), "text/plain");
        });
        m_server.Get("/to-token", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/token"); });
        m_server.Get("/to-other-host", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("http://localhost:" + std::to_string(m_port) + "/token");
        });
        m_server.Get("/to-ftp", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("ftp://127.0.0.1:" + std::to_string(m_port) + "/hello");
        });
        m_server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.body, "text/plain");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // stop() before the accept loop runs would be lost and join would hang.
        while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        Release();
        m_server.stop();
        m_thread.join();
    }

    void Release() {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_cv.notify_all();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

    // A loopback port nobody listens on (bound, then closed).
    static int ClosedPort() {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(fd);
        return ntohs(address.sin_port);
    }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_released = false;
};

// Runs frames (with a short real pause each, so sockets make progress) until
// `done` answers true or `seconds` of real time have passed. Answers `done()`.
inline bool RunFramesUntil(Engine::FrameLoop& loop, const std::function<bool()>& done, double seconds = 10.0) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        loop.RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

}  // namespace TestSupport
