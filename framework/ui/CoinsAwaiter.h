#pragma once

#include <functional>
#include <utility>

#include "engine/core/Math.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"

namespace Movra::UI {

// Announces a grant of coins before the balance rises, so the shown coin
// counter flies them from `Tag` and runs `Callback` when the last one lands.
// Fired on the application-wide signal bus; see AnnounceCoins.
struct CoinsAwaiter {
    CoinsAwaiter() = default;
    CoinsAwaiter(double preparedCoins, Engine::Transform* tag, std::function<void()> callback)
        : PreparedCoins(preparedCoins), Tag(tag), Callback(std::move(callback)) {}
    virtual ~CoinsAwaiter() = default;

    double PreparedCoins = 0.0;  // what the announcer is about to add; carried, never read by the counter
    Engine::Ref<Engine::Transform> Tag;  // where the coins start (its world position)
    std::function<void()> Callback;      // the announcer's completion step; may be empty
};

// The same, starting at a world position instead of the tag's.
struct CustomCoinsAwaiter : CoinsAwaiter {
    CustomCoinsAwaiter() = default;
    CustomCoinsAwaiter(double preparedCoins, Engine::Transform* tag, std::function<void()> callback,
                       Engine::Vector3 position)
        : CoinsAwaiter(preparedCoins, tag, std::move(callback)), Position(position) {}

    Engine::Vector3 Position{0.0f};
};

}  // namespace Movra::UI
