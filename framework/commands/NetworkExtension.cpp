#include "framework/commands/NetworkExtension.h"

#include "engine/core/Log.h"

namespace Movra::Core::Commands {

namespace {
std::weak_ptr<Engine::Platform::IWebRequests> g_requests;
}

void NetworkExtension::SetWebRequests(std::weak_ptr<Engine::Platform::IWebRequests> requests) {
    g_requests = std::move(requests);
}

void NetworkExtension::CheckInternetConnection(std::function<void(bool)> action, const std::string& url) {
    std::shared_ptr<Engine::Platform::IWebRequests> requests = g_requests.lock();
    if (!requests) {
        Engine::Log::Warning("No web request service for the internet check; reporting no connection.");
        if (action) action(false);
        return;
    }
    Engine::Platform::WebRequestOptions options;
    options.timeoutSeconds = TimeoutSeconds;
    options.maxBodyBytes = 256 * 1024;  // the answer is not used, only whether it arrived
    requests->Get(
        url,
        [action = std::move(action)](const Engine::Platform::WebResponse& response) {
            if (action) action(response.success);
        },
        options);
}

Engine::Routine NetworkExtension::CheckInternetConnectionAsync(std::string url, bool& result) {
    s_hasResult = false;
    CheckInternetConnection(
        [](bool success) {
            s_result = success;
            s_hasResult = true;
        },
        url);
    while (!s_hasResult) co_await Engine::WaitFrame();
    result = s_result;
}

}  // namespace Movra::Core::Commands
