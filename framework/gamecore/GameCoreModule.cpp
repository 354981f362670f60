/*
 * Connects the game core to the module lifecycle: OnBindingBase installs bindings, OnInject
 * resolves services from them, and OnInit uses those services to hook into state changes and
 * analytics. The resolved services may be null and are tested before use. Both callbacks
 * registered in OnInit capture `this`, so they ask m_life first. The run report gets its figures
 * from the state machine proxy and the level loader found in the container.
 */
#include "framework/gamecore/GameCoreModule.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/RunReport.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "framework/data/User.h"
#include "framework/gamecore/GameCoreConfig.h"
#include "framework/gamecore/Installer.h"
#include "framework/gamecore/LevelLoader.h"
#include "framework/gamecore/Levels/LevelsConfig.h"
#include "framework/gamecore/StateManagerProxy.h"
#include "framework/gamecore/States/BaseGameState.h"
#include "engine/scene/ComponentRegistry.h"

namespace Movra::GameCore::Main {

const Movra::Modules::ClassChain& GameCoreModule::Chain() const {
    using Movra::Modules::ChainOf;
    static const Movra::Modules::ClassChain chain =
        Movra::Modules::ClassChain::Make<ChainOf<GameCoreModule, IGameCore, Movra::Modules::IModuleLoadingWaiter>,
                                         ChainOf<Movra::Modules::Module>>();
    return chain;
}

// Neither callback is unregistered; ending m_life before the members are destroyed is what stops
// them from using the module.
GameCoreModule::~GameCoreModule() { m_life.End(); }

void GameCoreModule::OnBindingBase(Engine::DI::Container& container) {
    Module::OnBindingBase(container);
    Installer().InstallBindings(container);
    // The states reach the level loader of the module's content through the container.
    if (Engine::GameObject* object = GetGameObject())
        if (auto* loader = object->GetComponentInChildren<Gameplay::LevelLoader>(true))
            container.Bind<Gameplay::LevelLoader>().FromInstance(*loader);
}

void GameCoreModule::OnInject(Engine::DI::Container& container) {
    Module::OnInject(container);
    m_loadingState = container.TryResolve<Gameplay::ILoadingState>();
    Analytics = container.TryResolve<Core::Analytics::IAnalytics>();
    User = container.TryResolve<::Modules::Core::Modules::Scripts::Model::User::User>();
    m_gameCoreConfig = container.TryResolve<GameCoreConfig>();
    m_report = container.TryResolve<Engine::RunReport>();
}

void GameCoreModule::OnInit() {
    Module::OnInit();
    if (m_report) {
        // The state subscription exists only for the report, so without a report or a proxy
        // nothing is subscribed.
        if (auto proxy = InjectionContainer()->TryResolve<Gameplay::StateManagerProxy>())
            proxy->StateEnterSubscribers.Subscribe(
                [this, report = m_report, alive = m_life.Watch()](Gameplay::States::BaseGameState& state) {
                    // The lambda holds its own pointer to the report, so the state history can go
                    // on after the module is gone; only WriteReport needs the module alive.
                    if (alive.Alive()) WriteReport();
                    // Every state entered, with the simulated second it was entered at (to the microsecond).
                    report->Append("states", nlohmann::json{{"state", Gameplay::StateManagerProxy::StateName(state)},
                                                            {"t", std::round(Engine::Time::unscaledTime * 1e6) / 1e6}});
                });
        // Gives the report both figures at once, without waiting for the next state to be entered.
        WriteReport();
    }
    // Tested after the report part, so reporting works without analytics too.
    if (!Analytics) return;
    // The filler outlives nothing: once the module is gone it adds nothing.
    const Engine::Lifetime::Watcher alive = m_life.Watch();
    // Once the module is gone, this filler stays in the list and hands the parameters through
    // unchanged.
    Analytics->ParametersFiller().push_back([this, alive](Core::Analytics::AnalyticsParameters parameters) {
        if (alive.Alive()) return DefaultParameters(std::move(parameters));
        return parameters;
    });
}

void GameCoreModule::ShowResult(const std::shared_ptr<Gameplay::SessionArgs>& args) {
    (void)args;
    Engine::Log::Warning("The result screen is not available yet; the session result is not shown");
}

// A missing loading state counts as not complete, so the loading screen is kept.
bool GameCoreModule::NeedWaitLoadingScreen() { return !m_loadingState || !m_loadingState->IsComplete(); }

// The three keys are written in every case: without a user the level number and the coins are 0
// and the sub-level id is empty.
Core::Analytics::AnalyticsParameters GameCoreModule::DefaultParameters(Core::Analytics::AnalyticsParameters parameters) const {
    parameters["level_number"] = User ? User->Data().CurrentLevelNumber : 0;
    parameters["sublevel_id"] = GetSublevelId();
    parameters["coins"] = User ? User->CoinsCount() : 0.0;
    return parameters;
}

// Empty when the user, the configuration or the level catalogue is missing, or when the level has
// no sub-levels.
std::string GameCoreModule::GetSublevelId() const {
    if (!User || !m_gameCoreConfig || !m_gameCoreConfig->LevelsConfig()) return {};
    const auto& user = User->Data();
    const int number = user.CurrentLevelNumber;
    // Level numbers count from 1, catalogue positions from 0.
    Levels::LevelConfig entry = m_gameCoreConfig->LevelsConfig()->GetLevelConfig(number - 1);
    if (entry.SubLevels.empty()) return {};
    const int last = static_cast<int>(entry.SubLevels.size()) - 1;
    // A level is in play when its number is the current index plus one. Take level 5 with three
    // sub-levels: index 4 and sub-level 1 give position 1, but once the index has moved to 5 the
    // last position, 2, is used.
    int index = number == user.CurrentLevelIndex.Value() + 1 ? user.CurrentSubLevel.Value() : last;
    // Brings a stored sub-level outside the list to the nearest end, such as 7 to 2 for three
    // entries; the empty check above keeps `last` from being negative.
    index = std::clamp(index, 0, last);
    return entry.SubLevels[static_cast<size_t>(index)];
}

nlohmann::json GameCoreModule::ReportFigures() const {
    // Both keys exist from the start, so WriteReport can read them even when there is no
    // container, state or loaded level.
    nlohmann::json figures = {{"state", nullptr}, {"level_id", nullptr}};
    Engine::DI::Container* container = InjectionContainer();
    if (!container) return figures;
    if (auto proxy = container->TryResolve<Gameplay::StateManagerProxy>())
        if (auto* state = proxy->CurrentState()) figures["state"] = Gameplay::StateManagerProxy::StateName(*state);
    if (auto loader = container->TryResolve<Gameplay::LevelLoader>())
        if (!loader->LastLoadedLevelId().empty()) figures["level_id"] = loader->LastLoadedLevelId();
    return figures;
}

void GameCoreModule::WriteReport() {
    if (!m_report) return;
    nlohmann::json figures = ReportFigures();
    // Null figures are written as well, so a value from an earlier state does not linger.
    m_report->Set("state", figures["state"]);
    m_report->Set("level_id", figures["level_id"]);
}

void RegisterGameCoreModule() {
    // Being a static local, the declaration is made on the first call only.
    static const auto module = Engine::ComponentDeclaration<GameCoreModule>("Movra.GameCore.Main.GameCoreModule");
    (void)module;
}

}  // namespace Movra::GameCore::Main
