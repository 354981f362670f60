/*
 * Reads the win figures at the moment of each call, the reward from the config and the rest from
 * static counters. Initialising a level zeroes those counters, so the figures must be read before
 * the next level is shown.
 */
#include "game/flow/LevelMoneyProfitSource.h"

#include "game/flow/CustomGameConfig.h"
#include "game/level/Coins/LevelCoinsCounter.h"
#include "game/level/TrampolineJumpCounter.h"

namespace Game::Flow {

LevelMoneyProfitSource::LevelMoneyProfitSource(std::shared_ptr<Movra::GameCore::Main::CustomGameConfig> config)
    : m_config(std::move(config)) {}

int64_t LevelMoneyProfitSource::WinReward() const { return m_config ? m_config->WinReward() : 0; }

int64_t LevelMoneyProfitSource::LevelCoins() const {
    return Movra::GameCore::Gameplay::Coins::LevelCoinsCounter::CoinsCount;
}

int LevelMoneyProfitSource::FinaleJumps() const { return Movra::GameCore::Gameplay::TrampolineJumpCounter::JumpCount; }

}  // namespace Game::Flow
