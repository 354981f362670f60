/*
 * Asks the level loader for the target level and triggers "OnNext" from its callback, or directly
 * from OnEnter when the config or the loader is missing or preloading is off. Leaving the state is
 * what marks the loading complete, first on the state and then on the shared status, and sends the
 * analytics event last.
 */
#include "framework/gamecore/States/LoadingState.h"

#include "engine/di/Container.h"
#include "framework/data/User.h"
#include "framework/gamecore/GameCoreConfig.h"
#include "framework/gamecore/LevelLoader.h"
#include "framework/gamecore/LoadingStateStatus.h"

namespace Movra::GameCore::Gameplay::States {

void LoadingState::Inject(Engine::DI::Container& container) {
    BaseGameState::Inject(container);
    Analytics = container.TryResolve<Core::Analytics::IAnalytics>();
    m_analyticsConfig = container.TryResolve<Main::GameCoreAnalyticsConfig>();
    m_status = container.TryResolve<LoadingStateStatus>();
}

void LoadingState::OnEnter() {
    Gameplay::LevelLoader* loader = LevelLoader.Get();
    if (!GameConfig || !GameConfig->LevelPreLoads || !loader) {
        Trigger("OnNext");
        return;
    }
    // The loader may answer after this state has been destroyed, so the watcher is tested before
    // IsOnState() touches the object.
    const Engine::Lifetime::Watcher alive = m_life.Watch();
    loader->Load(TargetLevelId(), [this, alive](LevelResourceLoader*) {
        if (alive.Alive() && IsOnState()) Trigger("OnNext");
    });
}

void LoadingState::OnExit() {
    m_isComplete = true;
    if (m_status) m_status->MarkComplete();
    OnTrackEvent();
}

void LoadingState::OnTrackEvent() {
    // A missing analytics config counts as permission to send; only a config with
    // SendEventCompleteLoad off silences the event.
    if (Analytics && (!m_analyticsConfig || m_analyticsConfig->SendEventCompleteLoad))
        Analytics->CustomEvent("game_complete_load", nullptr, Core::Analytics::AnalyticsType::Default, true);
}

}  // namespace Movra::GameCore::Gameplay::States
