#pragma once

#include <memory>

#include "framework/analytics/IAnalytics.h"
#include "framework/gamecore/States/BaseGameState.h"

namespace Movra::GameCore::Main {
class GameCoreAnalyticsConfig;
}

namespace Movra::GameCore::Gameplay::States {

// A new attempt: clears the session record, counts the attempt, sets the
// level number, sub-level 0, "sublevels" and "restarts", sends
// "game_start_level" and moves on with "OnNext".
class LevelStartState : public BaseGameState {
public:
    void Inject(Engine::DI::Container& container) override;

protected:
    void OnEnter() override;
    virtual void SetLevelParams();
    virtual void OnTrackEvent();

    std::shared_ptr<Core::Analytics::IAnalytics> Analytics;
    std::shared_ptr<Main::GameCoreAnalyticsConfig> m_analyticsConfig;
};

}  // namespace Movra::GameCore::Gameplay::States
