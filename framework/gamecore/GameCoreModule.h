#pragma once

#include <memory>
#include <string>

#include "engine/di/Lifecycle.h"
#include "framework/analytics/IAnalytics.h"
#include "framework/gamecore/GameStateInterfaces.h"
#include "framework/gamecore/IGameCore.h"

namespace Modules::Core::Modules::Scripts::Model::User {
class User;
}

namespace Movra::GameCore::Main {

class GameCoreConfig;

// The play session's owner: it keeps the boot's loading screen until the
// game state machine has left its loading state, and gives every analytics
// event the level number, the sub-level id and the coin balance.
class GameCoreModule : public IGameCore, public Engine::DI::IInjectable, public Engine::DI::IInitializable {
public:
    ~GameCoreModule() override;

    void Inject(Engine::DI::Container& container) override;
    // Adds DefaultParameters to the analytics parameter fillers.
    void Initialize() override;

    void ShowResult(const std::shared_ptr<Gameplay::SessionArgs>& args) override;
    // True until the loading state has been left (once false, it stays false).
    virtual bool NeedWaitLoadingScreen() const;
    // "level_number", "sublevel_id" and "coins", overwriting those keys.
    virtual Core::Analytics::AnalyticsParameters DefaultParameters(Core::Analytics::AnalyticsParameters parameters = {}) const;
    // The sub-level id of the level with the user's CurrentLevelNumber: the
    // current sub-level while that level is in play, else its last one.
    virtual std::string GetSublevelId() const;

protected:
    std::shared_ptr<Gameplay::ILoadingState> m_loadingState;
    std::shared_ptr<Core::Analytics::IAnalytics> Analytics;
    std::shared_ptr<::Modules::Core::Modules::Scripts::Model::User::User> User;
    std::shared_ptr<GameCoreConfig> m_gameCoreConfig;

private:
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_initialized = false;
};

}  // namespace Movra::GameCore::Main
