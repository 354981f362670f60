#pragma once

#include <cstdint>

namespace Game::Meta {

// What the level just won is worth: the configured win reward, the coins
// picked up on the way and the jumps of its trampoline finale (0 without one).
// Bound by the level-complete flow.
class IMoneyProfitSource {
public:
    virtual ~IMoneyProfitSource() = default;
    virtual int64_t WinReward() const = 0;
    virtual int64_t LevelCoins() const = 0;
    virtual int FinaleJumps() const = 0;
};

}  // namespace Game::Meta
