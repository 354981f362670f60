#include "framework/commands/NetworkExtension.h"

#include <optional>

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
    // Each check waits for its own answer: through the shared flags alone, an
    // overlapping check would finish on the other one's answer.
    auto own = std::make_shared<std::optional<bool>>();
    s_hasResult = false;
    CheckInternetConnection(
        [own](bool success) {
            *own = success;
            s_result = success;
            s_hasResult = true;
        },
        url);
    while (!own->has_value()) co_await Engine::WaitFrame();
    result = **own;
}

}  // namespace Movra::Core::Commands
