/*
 * Hands the UI a reference to the static coin counter's reactive value, so there is no second
 * count to keep in step.
 */
#include "game/flow/LevelCoinsSource.h"

#include "game/level/Coins/LevelCoinsCounter.h"

namespace Game::Flow {

Engine::ReactiveProperty<double>& LevelCoinsSource::CoinsCountReactive() {
    return Movra::GameCore::Gameplay::Coins::LevelCoinsCounter::CoinsCountReactive();
}

}  // namespace Game::Flow
