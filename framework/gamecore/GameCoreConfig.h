#pragma once

#include <memory>
#include <vector>

#include "engine/di/Lifecycle.h"
#include "framework/analytics/RemoteConfig.h"
#include "framework/gamecore/ResultScreenItem.h"
#include "framework/modules/LoadingModuleConfig.h"

namespace Movra::GameCore::Levels {
class LevelsConfig;
}
namespace Movra::GameCore::Gameplay {
class LevelsConfigAddressable;
}

namespace Movra::GameCore::Main {

// The game core module's configuration (nothing of it is remote). Injecting
// it injects the level catalogue once.
class GameCoreConfig : public Core::Analytics::RemoteConfig,
                       public Engine::DI::IInjectable,
                       public Movra::Modules::IInstanceBinding {
public:
    bool UnloadLevelBeforeResult = false;  // hide the won level before the result UI
    bool LevelPreLoads = true;             // load the first level while loading; preload the next after a win
    bool ShowMenu = true;
    bool ShowLevelOnMenu = false;
    bool ShowRateUs = true;
    bool ShowResultScreen = true;
    int Restarts = 0;  // the "restarts" parameter at each level start

    std::shared_ptr<Levels::LevelsConfig> m_levelsConfig;
    std::shared_ptr<Gameplay::LevelsConfigAddressable> m_levelsConfigAddressable;
    float m_retryTimerSeconds = 5.0f;
    std::vector<ResultScreenItem> m_resultScreenItems;
    bool m_showLosePanelOnLose = true;

    const std::shared_ptr<Levels::LevelsConfig>& LevelsConfig() const { return m_levelsConfig; }
    const std::shared_ptr<Gameplay::LevelsConfigAddressable>& LevelsConfigAddressable() const {
        return m_levelsConfigAddressable;
    }
    float RetryTimerSeconds() const { return m_retryTimerSeconds; }
    const std::vector<ResultScreenItem>& ResultScreenItems() const { return m_resultScreenItems; }
    bool ShowLosePanelOnLose() const { return m_showLosePanelOnLose; }

    void Inject(Engine::DI::Container& container) override;
    // As a module's configuration: bound under its own class too.
    void BindInstance(Engine::DI::Container& container, const std::shared_ptr<Engine::ConfigAsset>& self) override;

private:
    bool m_injected = false;
};

// Switches of the framework states' analytics events, each remote.
class GameCoreAnalyticsConfig : public Core::Analytics::RemoteConfig, public Movra::Modules::IInstanceBinding {
public:
    void BindInstance(Engine::DI::Container& container, const std::shared_ptr<Engine::ConfigAsset>& self) override;

    bool SendEventGameStart = true;
    bool SendEventGameFail = true;
    bool SendEventCompleteLevel = true;
    bool SendEventCompleteLoad = true;
};

}  // namespace Movra::GameCore::Main
