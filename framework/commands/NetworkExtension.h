#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Routine.h"
#include "engine/platform/WebRequest.h"

namespace Movra::Core::Commands {

// Internet checks by a GET of a known address. Answers arrive on the main
// thread. The web request service is set once at start-up; without one every
// check fails.
class NetworkExtension {
public:
    static void SetWebRequests(std::weak_ptr<Engine::Platform::IWebRequests> requests);

    // action(true) when the request succeeds, action(false) on any failure.
    static void CheckInternetConnection(std::function<void(bool)> action, const std::string& url);

    // Awaited inside a routine; writes the outcome to `result` when done:
    //   bool online = false;
    //   co_await NetworkExtension::CheckInternetConnectionAsync(url, online);
    // Each check finishes on its own answer, also when checks overlap; the
    // shared flags below follow the last answer.
    static Engine::Routine CheckInternetConnectionAsync(std::string url, bool& result);

    // The shared flags: cleared when an asynchronous check starts, set by the
    // last answer to arrive.
    static bool HasResult() { return s_hasResult; }
    static bool Result() { return s_result; }

    // Time limit of one check.
    static inline double TimeoutSeconds = 10.0;

private:
    static inline bool s_hasResult = false;
    static inline bool s_result = false;
};

}  // namespace Movra::Core::Commands
