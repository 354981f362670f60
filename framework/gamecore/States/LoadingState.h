#pragma once

#include "engine/core/Lifetime.h"

#include <memory>
#include <string>

#include "framework/analytics/IAnalytics.h"
#include "framework/gamecore/States/BaseGameState.h"

namespace Movra::GameCore::Main {
class GameCoreAnalyticsConfig;
}
namespace Movra::GameCore::Gameplay {
class LoadingStateStatus;
}

namespace Movra::GameCore::Gameplay::States {

// The first state: loads the first level (when LevelPreLoads) and moves on
// with "OnNext" when the loader reports, loaded or failed (a failure is
// logged and the menu still opens); without preloading it moves on at once.
// Leaving it completes the loading, which lets the boot hide its screen.
class LoadingState : public BaseGameState, public ILoadingState {
public:
    bool IsComplete() const override { return m_isComplete; }
    void Inject(Engine::DI::Container& container) override;

protected:
    void OnEnter() override;
    void OnExit() override;
    virtual void OnTrackEvent();

    std::shared_ptr<Core::Analytics::IAnalytics> Analytics;
    std::shared_ptr<Main::GameCoreAnalyticsConfig> m_analyticsConfig;

private:
    std::shared_ptr<LoadingStateStatus> m_status;
    Engine::Lifetime m_life;
    bool m_isComplete = false;
};

// Between two sub-levels of one level: straight on.
class SubLevelCompleteState : public BaseGameState {
protected:
    void OnEnter() override { Trigger("OnNext"); }
};

}  // namespace Movra::GameCore::Gameplay::States
