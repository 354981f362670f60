#pragma once

#include "engine/core/Lifetime.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "framework/analytics/IAnalytics.h"
#include "framework/gamecore/GameStateInterfaces.h"
#include "framework/gamecore/IGameCore.h"
#include "framework/modules/IModuleLoadingWaiter.h"
#include "framework/modules/Module.h"

namespace Engine {
class RunReport;
}

namespace Modules::Core::Modules::Scripts::Model::User {
class User;
}

namespace Movra::GameCore::Main {

class GameCoreConfig;

// The play session's module: its content holds the game state machine and
// the level loader. Installing it installs the game core's bindings (and
// binds the level loader of its content); it keeps the boot's loading screen
// until the state machine has left its loading state, and gives every
// analytics event the level number, the sub-level id and the coin balance.
class GameCoreModule : public Movra::Modules::Module,
                       public IGameCore,
                       public Movra::Modules::IModuleLoadingWaiter {
public:
    static constexpr const char* Name = "GameCoreModule";
    std::string TypeName() const override { return "Movra.GameCore.Main.GameCoreModule"; }
    const Movra::Modules::ClassChain& Chain() const override;
    ~GameCoreModule() override;

    void ShowResult(const std::shared_ptr<Gameplay::SessionArgs>& args) override;
    // True until the loading state has been left (once false, it stays false).
    bool NeedWaitLoadingScreen() override;
    // "level_number", "sublevel_id" and "coins", overwriting those keys.
    virtual Core::Analytics::AnalyticsParameters DefaultParameters(Core::Analytics::AnalyticsParameters parameters = {}) const;
    // The sub-level id of the level with the user's CurrentLevelNumber: the
    // current sub-level while that level is in play, else its last one.
    virtual std::string GetSublevelId() const;
    // The module's figures for the run report: "state" (the current game
    // state's class name, or null) and "level_id" (the level whose asset
    // arrived last, or null). Written to the report at every state change.
    nlohmann::json ReportFigures() const;

protected:
    void OnBindingBase(Engine::DI::Container& container) override;
    void OnInject(Engine::DI::Container& container) override;
    // After the module's own start: adds DefaultParameters to the analytics parameter fillers.
    void OnInit() override;

    std::shared_ptr<Gameplay::ILoadingState> m_loadingState;
    std::shared_ptr<Core::Analytics::IAnalytics> Analytics;
    std::shared_ptr<::Modules::Core::Modules::Scripts::Model::User::User> User;
    std::shared_ptr<GameCoreConfig> m_gameCoreConfig;

private:
    void WriteReport();

    std::shared_ptr<Engine::RunReport> m_report;
    Engine::Lifetime m_life;
};

// Makes the module's component type known to templates (idempotent).
void RegisterGameCoreModule();

}  // namespace Movra::GameCore::Main
