#pragma once

#include <memory>

#include "engine/core/FrameLoop.h"
#include "engine/platform/WebRequest.h"

namespace App {

// The application's web request service, bound at start-up but brought up
// (libcurl and its TLS library initialised, the loop hook added) on the first
// request: a run that never goes online does not pay for it at boot.
class OnDemandWebRequests final : public Engine::Platform::IWebRequests {
public:
    explicit OnDemandWebRequests(Engine::FrameLoop* loop) : m_loop(loop) {}

    Engine::Platform::WebRequestId Get(const std::string& url, Engine::Platform::WebRequestCallback callback,
                                       const Engine::Platform::WebRequestOptions& options = {}) override {
        return Service().Get(url, std::move(callback), options);
    }
    Engine::Platform::WebRequestId Post(const std::string& url, const std::string& body,
                                        const std::string& contentType, Engine::Platform::WebRequestCallback callback,
                                        const Engine::Platform::WebRequestOptions& options = {}) override {
        return Service().Post(url, body, contentType, std::move(callback), options);
    }
    // Nothing was started before the first request, so nothing to cancel.
    void Cancel(Engine::Platform::WebRequestId request) override {
        if (m_service) m_service->Cancel(request);
    }

    bool Started() const { return m_service != nullptr; }

private:
    Engine::Platform::WebRequests& Service() {
        if (!m_service) m_service = std::make_unique<Engine::Platform::WebRequests>(m_loop);
        return *m_service;
    }

    Engine::FrameLoop* m_loop;
    std::unique_ptr<Engine::Platform::WebRequests> m_service;
};

}  // namespace App
