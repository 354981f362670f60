#pragma once

#include "engine/core/Lifetime.h"

#include <string>

#include "engine/core/Event.h"
#include "engine/scene/Object.h"
#include "framework/gamecore/BaseGameStateEvent.h"
#include "framework/gamecore/GameStateInterfaces.h"

namespace Movra::GameCore::Gameplay {

// The hub through which panels, the level and the hero drive the game states,
// and which knows the current and the previous state. Raising an event calls
// its subscribers in order on a snapshot taken at the raise.
class StateManagerProxy final : public IStateComplete,
                                public ILevelResult,
                                public ILevelExit,
                                public IGameState,
                                public IGameStateListener {
public:
    Engine::Event<>& OnStateCompleteEvent() override { return m_onStateComplete; }
    Engine::Event<>& OnReturnToMenuEvent() override { return m_onReturnToMenu; }
    Engine::Event<>& OnLevelCompleteEvent() override { return m_onLevelComplete; }
    Engine::Event<>& OnLevelRestartEvent() override { return m_onLevelRestart; }
    Engine::Event<>& OnLevelFailEvent() override { return m_onLevelFail; }

    void OnStateComplete() override { m_onStateComplete.Invoke(); }
    void OnReturnToMenu() override { m_onReturnToMenu.Invoke(); }
    void OnLevelComplete() override { m_onLevelComplete.Invoke(); }
    void OnLevelRestart() override { m_onLevelRestart.Invoke(); }
    void OnLevelFail() override { m_onLevelFail.Invoke(); }

    // Null when there is none, or once that state's behaviour is gone.
    States::BaseGameState* CurrentState() const override;
    States::BaseGameState* PreviewState() const override;

    void OnStateEnter(States::BaseGameState& state) override;
    void OnStateExit(States::BaseGameState& state) override;

    // The state's class name without namespace ("CustomMenuState").
    static std::string StateName(const States::BaseGameState& state);

    BaseGameStateEvent StateEnterSubscribers;
    BaseGameStateEvent StateExitSubscribers;

private:
    Engine::Event<> m_onStateComplete, m_onReturnToMenu, m_onLevelComplete, m_onLevelRestart, m_onLevelFail;
    Engine::Lifetime::Watcher m_currentAlive, m_previewAlive;
    States::BaseGameState* m_current = nullptr;
    States::BaseGameState* m_preview = nullptr;
};

}  // namespace Movra::GameCore::Gameplay
