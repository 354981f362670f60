#pragma once

#include <cstdint>

#include "framework/analytics/RemoteConfig.h"
#include "framework/modules/LoadingModuleConfig.h"

namespace Movra::GameCore::Main {

// The game's economy and level switches, a configuration asset; each field
// can be replaced by a remote integer under its key (booleans: 0 is false).
// The values here are those of a fresh asset. Loaded with the game core
// module (one of its configs), which binds it under its class.
class CustomGameConfig final : public Core::Analytics::RemoteConfig, public Movra::Modules::IInstanceBinding {
public:
    ~CustomGameConfig() override;
    void BindInstance(Engine::DI::Container& container, const std::shared_ptr<Engine::ConfigAsset>& self) override;

    int32_t winReward = 20;                      // "win_reward": coins for a won level
    int32_t shop_buy_cost = 500;                 // "shop_buy_cost": price of a random skin
    int32_t shop_ads_coins = 500;                // "shop_ads_coins": coins for an advertisement in the shop
    bool enable_trampoline = false;              // "enable_trampoline": levels use their finale
    bool stabilaze_player_after_finish = false;  // "stabilaze_player_after_finish": stand the hero up after the finish
    int32_t interstitialStartLevel = 1;          // "level_to_show_interstitial": first level with interstitials

    int32_t WinReward() const { return winReward; }
    int32_t ShopBuyCost() const { return shop_buy_cost; }
    int32_t ShopAdsCoins() const { return shop_ads_coins; }
    bool EnableTrampoline() const { return enable_trampoline; }
    bool StabilazePlayerAfterFinish() const { return stabilaze_player_after_finish; }
    int32_t InterstitialStartLevel() const { return interstitialStartLevel; }
};

}  // namespace Movra::GameCore::Main
