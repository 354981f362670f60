/*
 * Tracks which game state is running and which one was left last, and passes entries and exits on
 * to subscribers. A raw pointer and a lifetime watcher are stored together for each, and the
 * getters hand the pointer out only while the watcher is alive. The fields are updated before
 * subscribers run, so a callback that asks the hub sees the new situation.
 */
#include "framework/gamecore/StateManagerProxy.h"

#include "engine/core/Log.h"
#include "framework/commands/ICommand.h"
#include "framework/gamecore/States/BaseGameState.h"

namespace Movra::GameCore::Gameplay {

std::string StateManagerProxy::StateName(const States::BaseGameState& state) {
    std::string name = Movra::Core::Commands::DottedTypeName(typeid(state));
    auto dot = name.rfind('.');
    // The offset of 1 skips the dot itself; a name without a dot is returned whole.
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

States::BaseGameState* StateManagerProxy::CurrentState() const {
    return !m_currentAlive.Alive() ? nullptr : m_current;
}

States::BaseGameState* StateManagerProxy::PreviewState() const {
    return !m_previewAlive.Alive() ? nullptr : m_preview;
}

void StateManagerProxy::OnStateEnter(States::BaseGameState& state) {
    m_current = &state;
    m_currentAlive = state.AliveToken();
    Engine::Log::Debug("Game state: {}", StateName(state));
    StateEnterSubscribers.CallEvent(state);
}

void StateManagerProxy::OnStateExit(States::BaseGameState& state) {
    // Cleared only if the leaving state is the current one, so a late exit cannot wipe out a state
    // that has already entered.
    if (CurrentState() == &state) {
        m_current = nullptr;
        m_currentAlive = {};
    }
    m_preview = &state;
    m_previewAlive = state.AliveToken();
    StateExitSubscribers.CallEvent(state);
}

}  // namespace Movra::GameCore::Gameplay
