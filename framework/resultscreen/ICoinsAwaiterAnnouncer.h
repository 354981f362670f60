#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Math.h"

namespace Movra::ResultScreen {

// The coin counter as the money widgets see it: whether it is on screen, and
// the announcement of a grant whose coins fly from `origin` to the counter,
// after which `endStep` runs. Bound by whoever owns the coin counter panel.
class ICoinsAwaiterAnnouncer {
public:
    virtual ~ICoinsAwaiterAnnouncer() = default;
    virtual bool IsCounterShown() const = 0;
    virtual void ShowCounter() = 0;
    virtual void HideCounter() = 0;
    virtual void AnnounceCoins(int64_t amount, Engine::Vector3 origin, std::function<void()> endStep) = 0;
};

}  // namespace Movra::ResultScreen
