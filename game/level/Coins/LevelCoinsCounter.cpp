/*
 * Keeps the coin count as a plain static and as a reactive value; Set writes both, so a change
 * must go through it.
 */
#include "game/level/Coins/LevelCoinsCounter.h"

namespace Movra::GameCore::Gameplay::Coins {

Engine::ReactiveProperty<double>& LevelCoinsCounter::CoinsCountReactive() {
    static Engine::ReactiveProperty<double> value(0.0);
    return value;
}

void LevelCoinsCounter::Set(int32_t count) {
    CoinsCount = count;
    CoinsCountReactive().SetValue(static_cast<double>(count));
}

}  // namespace Movra::GameCore::Gameplay::Coins
