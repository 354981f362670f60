#pragma once

#include <memory>

#include "game/meta/IMoneyProfitSource.h"

namespace Engine::DI {
class Container;
}
namespace Movra::GameCore::Main {
class CustomGameConfig;
}

namespace Game::Flow {

// The money widget's figures for the level just won: the game config's win
// reward, the level's coin counter and the finale's jump count.
class LevelMoneyProfitSource final : public Meta::IMoneyProfitSource {
public:
    explicit LevelMoneyProfitSource(std::shared_ptr<Movra::GameCore::Main::CustomGameConfig> config);
    int64_t WinReward() const override;
    int64_t LevelCoins() const override;
    int FinaleJumps() const override;

private:
    std::shared_ptr<Movra::GameCore::Main::CustomGameConfig> m_config;
};

}  // namespace Game::Flow
