#include "framework/gamecore/StateManagerProxy.h"

#include "framework/gamecore/States/BaseGameState.h"

namespace Movra::GameCore::Gameplay {

States::BaseGameState* StateManagerProxy::CurrentState() const {
    return m_currentAlive.expired() ? nullptr : m_current;
}

States::BaseGameState* StateManagerProxy::PreviewState() const {
    return m_previewAlive.expired() ? nullptr : m_preview;
}

void StateManagerProxy::OnStateEnter(States::BaseGameState& state) {
    m_current = &state;
    m_currentAlive = state.AliveToken();
    StateEnterSubscribers.CallEvent(state);
}

void StateManagerProxy::OnStateExit(States::BaseGameState& state) {
    if (CurrentState() == &state) {
        m_current = nullptr;
        m_currentAlive.reset();
    }
    m_preview = &state;
    m_previewAlive = state.AliveToken();
    StateExitSubscribers.CallEvent(state);
}

}  // namespace Movra::GameCore::Gameplay
