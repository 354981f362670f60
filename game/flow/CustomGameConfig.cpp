/*
 * Ties each setting to its remote key while static objects are built, and lets a loaded asset bind
 * itself into a container as the shared config.
 */
#include "game/flow/CustomGameConfig.h"

#include "engine/di/Container.h"

namespace Movra::GameCore::Main {

namespace {

using Core::Analytics::RemoteIntField;

// The key is independent of the member name: interstitialStartLevel is filled from
// "level_to_show_interstitial", so renaming one must leave the other alone.
const auto declaration =
    Core::Analytics::RemoteConfigDeclaration<CustomGameConfig>("Movra.GameCore.Main.CustomGameConfig")
        .Field("winReward", &CustomGameConfig::winReward, RemoteIntField("win_reward"))
        .Field("shop_buy_cost", &CustomGameConfig::shop_buy_cost, RemoteIntField("shop_buy_cost"))
        .Field("shop_ads_coins", &CustomGameConfig::shop_ads_coins, RemoteIntField("shop_ads_coins"))
        .Field("enable_trampoline", &CustomGameConfig::enable_trampoline, RemoteIntField("enable_trampoline"))
        .Field("stabilaze_player_after_finish", &CustomGameConfig::stabilaze_player_after_finish,
               RemoteIntField("stabilaze_player_after_finish"))
        .Field("interstitialStartLevel", &CustomGameConfig::interstitialStartLevel,
               RemoteIntField("level_to_show_interstitial"));

}  // namespace

CustomGameConfig::~CustomGameConfig() = default;

// The cast is unchecked, so `self` must really point to a CustomGameConfig. It shares ownership
// with the asset rather than copying it.
void CustomGameConfig::BindInstance(Engine::DI::Container& container, const std::shared_ptr<Engine::ConfigAsset>& self) {
    container.Bind<CustomGameConfig>().FromInstance(std::static_pointer_cast<CustomGameConfig>(self));
}

}  // namespace Movra::GameCore::Main
