/*
 * Prepares the user data, session record and animator for a new attempt, then moves straight on.
 * The user's counters are written and saved before the animator's integers are derived from the
 * same level index. The trigger is raised last, when the values that later states read are in
 * place.
 */
#include "framework/gamecore/States/LevelStartState.h"

#include "engine/anim/Animator.h"
#include "engine/di/Container.h"
#include "framework/data/User.h"
#include "framework/gamecore/DataModel.h"
#include "framework/gamecore/GameCoreConfig.h"
#include "framework/gamecore/Levels/LevelsConfig.h"
#include "framework/gamecore/SessionArgs.h"

namespace Movra::GameCore::Gameplay::States {

void LevelStartState::Inject(Engine::DI::Container& container) {
    BaseGameState::Inject(container);
    Analytics = container.TryResolve<Core::Analytics::IAnalytics>();
    m_analyticsConfig = container.TryResolve<Main::GameCoreAnalyticsConfig>();
}

void LevelStartState::OnEnter() {
    if (GameCoreDataModel) GameCoreDataModel->LastSessionData()->Clear();
    if (User) User->IncAttemptsCount();
    SetLevelParams();
    Trigger("OnNext");
}

void LevelStartState::SetLevelParams() {
    if (User) {
        auto& data = User->Data();
        // The number counts from 1: index 0 is level 1. It is stored apart from the index, so it
        // stays put when a win moves the index on.
        data.CurrentLevelNumber = data.CurrentLevelIndex.Value() + 1;
        data.CurrentSubLevel.SetValue(0);
        (void)User->Save();
    }
    if (Engine::Animator* machine = StateMachine()) {
        // Stays 0 when the user, configuration or catalogue is missing, so the animator gets a
        // defined value instead of one left from the last level.
        int subLevels = 0;
        if (User && GameConfig && GameConfig->LevelsConfig())
            subLevels = static_cast<int>(
                GameConfig->LevelsConfig()->GetLevelConfig(User->Data().CurrentLevelIndex.Value()).SubLevels.size());
        machine->SetInteger("sublevels", subLevels);
        machine->SetInteger("restarts", GameConfig ? GameConfig->Restarts : 0);
    }
    // The start event is sent from here, so an override of SetLevelParams that skips this version
    // has to call OnTrackEvent itself.
    OnTrackEvent();
}

void LevelStartState::OnTrackEvent() {
    if (Analytics && (!m_analyticsConfig || m_analyticsConfig->SendEventGameStart))
        Analytics->CustomEvent("game_start_level", nullptr, Core::Analytics::AnalyticsType::Default, true);
}

}  // namespace Movra::GameCore::Gameplay::States
