#pragma once

#include <cstdint>

#include "engine/core/Reactive.h"

namespace Movra::GameCore::Gameplay::Coins {

// Coins collected in the current level; the reactive value mirrors the count
// for the in-game counter.
struct LevelCoinsCounter {
    static inline int32_t CoinsCount = 0;
    static Engine::ReactiveProperty<double>& CoinsCountReactive();
    // CoinsCount := count, published.
    static void Set(int32_t count);
};

}  // namespace Movra::GameCore::Gameplay::Coins
