#pragma once

#include "framework/ui/ILevelCoinsSource.h"

namespace Game::Flow {

// The in-level coin counter's source: the level's own coin count.
class LevelCoinsSource final : public Movra::UI::ILevelCoinsSource {
public:
    Engine::ReactiveProperty<double>& CoinsCountReactive() override;
};

}  // namespace Game::Flow
