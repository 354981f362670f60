#include "framework/gamecore/GameCoreModule.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "framework/data/User.h"
#include "framework/gamecore/GameCoreConfig.h"
#include "framework/gamecore/Levels/LevelsConfig.h"

namespace Movra::GameCore::Main {

GameCoreModule::~GameCoreModule() { *m_alive = false; }

void GameCoreModule::Inject(Engine::DI::Container& container) {
    m_loadingState = container.TryResolve<Gameplay::ILoadingState>();
    Analytics = container.TryResolve<Core::Analytics::IAnalytics>();
    User = container.TryResolve<::Modules::Core::Modules::Scripts::Model::User::User>();
    m_gameCoreConfig = container.TryResolve<GameCoreConfig>();
}

void GameCoreModule::Initialize() {
    if (m_initialized || !Analytics) return;
    m_initialized = true;
    // The filler outlives nothing: once the module is gone it adds nothing.
    std::weak_ptr<bool> alive = m_alive;
    Analytics->ParametersFiller().push_back([this, alive](Core::Analytics::AnalyticsParameters parameters) {
        if (auto a = alive.lock(); a && *a) return DefaultParameters(std::move(parameters));
        return parameters;
    });
}

void GameCoreModule::ShowResult(const std::shared_ptr<Gameplay::SessionArgs>& args) {
    (void)args;
    Engine::Log::Warning("The result screen is not available yet; the session result is not shown");
}

bool GameCoreModule::NeedWaitLoadingScreen() const { return !m_loadingState || !m_loadingState->IsComplete(); }

Core::Analytics::AnalyticsParameters GameCoreModule::DefaultParameters(Core::Analytics::AnalyticsParameters parameters) const {
    parameters["level_number"] = User ? User->Data().CurrentLevelNumber : 0;
    parameters["sublevel_id"] = GetSublevelId();
    parameters["coins"] = User ? User->CoinsCount() : 0.0;
    return parameters;
}

std::string GameCoreModule::GetSublevelId() const {
    if (!User || !m_gameCoreConfig || !m_gameCoreConfig->LevelsConfig()) return {};
    const auto& user = User->Data();
    const int number = user.CurrentLevelNumber;
    Levels::LevelConfig entry = m_gameCoreConfig->LevelsConfig()->GetLevelConfig(number - 1);
    if (entry.SubLevels.empty()) return {};
    const int last = static_cast<int>(entry.SubLevels.size()) - 1;
    int index = number == user.CurrentLevelIndex.Value() + 1 ? user.CurrentSubLevel.Value() : last;
    index = std::clamp(index, 0, last);
    return entry.SubLevels[static_cast<size_t>(index)];
}

}  // namespace Movra::GameCore::Main
