/*
 * Passes injection on to the level catalogue and binds each configuration under its own class.
 */
#include "framework/gamecore/GameCoreConfig.h"

#include "engine/di/Container.h"
#include "framework/gamecore/Levels/LevelsConfig.h"

namespace Movra::GameCore::Main {

void GameCoreConfig::Inject(Engine::DI::Container& container) {
    // The flag is set before the nested call, so a repeated or re-entrant Inject stops here.
    if (m_injected) return;
    m_injected = true;
    if (m_levelsConfig) m_levelsConfig->Inject(container);
}

void GameCoreConfig::BindInstance(Engine::DI::Container& container, const std::shared_ptr<Engine::ConfigAsset>& self) {
    // The cast is unchecked, so `self` must really be a GameCoreConfig; ownership is shared with
    // it.
    container.Bind<GameCoreConfig>().FromInstance(std::static_pointer_cast<GameCoreConfig>(self));
}

void GameCoreAnalyticsConfig::BindInstance(Engine::DI::Container& container,
                                           const std::shared_ptr<Engine::ConfigAsset>& self) {
    container.Bind<GameCoreAnalyticsConfig>().FromInstance(std::static_pointer_cast<GameCoreAnalyticsConfig>(self));
}

}  // namespace Movra::GameCore::Main
