#pragma once

#include <cstdint>
#include <functional>

namespace Engine {
class Transform;
}

namespace Movra::ResultScreen {

// The coin counter as the money widgets see it: whether it is on screen, and
// the announcement of a grant whose coins fly from `origin` to the counter,
// after which `endStep` runs. Answers whether anything will fly (else the
// caller runs the end step itself). The application binds it over the
// panel manager and the coins-awaiter signal (UiCoinsAwaiterAnnouncer).
class ICoinsAwaiterAnnouncer {
public:
    virtual ~ICoinsAwaiterAnnouncer() = default;
    virtual bool IsCounterShown() const = 0;
    virtual void ShowCounter() = 0;
    virtual void HideCounter() = 0;
    virtual bool AnnounceCoins(int64_t amount, Engine::Transform* origin, std::function<void()> endStep) = 0;
};

}  // namespace Movra::ResultScreen
