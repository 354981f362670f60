/*
 * Ties a game state's life cycle to the hub's events and gives derived states their shared
 * services. The animator's enter, update and exit calls are final and run the virtual hooks
 * between fixed bookkeeping steps. Subscriptions last from entry to exit, so hub events reach a
 * state's handlers while it is active. Derived states move the machine on by raising triggers by
 * name.
 */
#include "framework/gamecore/States/BaseGameState.h"

#include "engine/di/Container.h"
#include "framework/data/User.h"
#include "framework/gamecore/DataModel.h"
#include "framework/gamecore/GameCoreConfig.h"
#include "framework/gamecore/LevelLoader.h"
#include "framework/gamecore/Levels/UserExtension.h"

namespace Movra::GameCore::Gameplay::States {

BaseGameState::~BaseGameState() {
    // A machine destroyed mid-state: the hub must not call a freed state.
    if (m_isOnState) Unsubscribe();
}

// A service that does not resolve leaves a null pointer, so the methods here check before they
// call. An override has to call this version too, or the pointers stay null and Subscribe adds
// nothing.
void BaseGameState::Inject(Engine::DI::Container& container) {
    m_levelExit = container.TryResolve<ILevelExit>();
    m_stateComplete = container.TryResolve<IStateComplete>();
    LevelResult = container.TryResolve<ILevelResult>();
    GameState = container.TryResolve<IGameState>();
    GameConfig = container.TryResolve<Main::GameCoreConfig>();
    GameCoreDataModel = container.TryResolve<Main::DataModel>();
    if (auto loader = container.TryResolve<Gameplay::LevelLoader>()) LevelLoader = loader.get();
    User = container.TryResolve<::Modules::Core::Modules::Scripts::Model::User::User>();
    GameStateListener = container.TryResolve<IGameStateListener>();
}

// An override has to call this version, or StateMachine() stays null and Trigger does nothing.
void BaseGameState::OnInit(Engine::Animator& stateMachine) { m_stateMachine = &stateMachine; }

void BaseGameState::Subscribe() {
    if (m_stateComplete) m_stateComplete->OnStateCompleteEvent().Add(this, &BaseGameState::OnStateComplete);
    if (LevelResult) {
        LevelResult->OnLevelCompleteEvent().Add(this, &BaseGameState::OnLevelComplete);
        LevelResult->OnLevelRestartEvent().Add(this, &BaseGameState::OnLevelRestart);
    }
    if (m_levelExit) m_levelExit->OnReturnToMenuEvent().Add(this, &BaseGameState::OnReturnToMenu);
}

void BaseGameState::Unsubscribe() {
    if (m_levelExit) m_levelExit->OnReturnToMenuEvent().Remove(this, &BaseGameState::OnReturnToMenu);
    if (LevelResult) {
        LevelResult->OnLevelRestartEvent().Remove(this, &BaseGameState::OnLevelRestart);
        LevelResult->OnLevelCompleteEvent().Remove(this, &BaseGameState::OnLevelComplete);
    }
    if (m_stateComplete) m_stateComplete->OnStateCompleteEvent().Remove(this, &BaseGameState::OnStateComplete);
}

void BaseGameState::OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo&, int) {
    if (!m_initialized) {
        m_initialized = true;
        OnInit(animator);
    }
    // Subscribing comes before OnEnter, so an event raised inside OnEnter already reaches this
    // state. The flag set next lets the destructor unsubscribe if the state is destroyed while
    // active.
    Subscribe();
    m_isOnState = true;
    OnEnter();
    if (GameStateListener) GameStateListener->OnStateEnter(*this);
}

void BaseGameState::OnStateUpdate(Engine::Animator& animator, const Engine::AnimatorStateInfo&, int) {
    // This evaluation found no transition: a trigger still set was raised
    // where it leads nowhere (a late event), and must not fire a transition
    // in some later state.
    animator.ResetTriggers();
    OnUpdate();
}

void BaseGameState::OnStateExit(Engine::Animator&, const Engine::AnimatorStateInfo&, int) {
    // The listener hears of the exit before OnExit runs, while unsubscribing comes last, so an
    // event raised inside OnExit still reaches this state's handlers.
    if (GameStateListener) GameStateListener->OnStateExit(*this);
    OnExit();
    m_isOnState = false;
    Unsubscribe();
}

void BaseGameState::Trigger(const char* name) {
    // Before the first entry there is no machine yet, and the trigger is dropped without a
    // message.
    if (Engine::Animator* machine = m_stateMachine.Get()) machine->SetTrigger(name);
}

std::string BaseGameState::TargetLevelId() const {
    if (!User || !GameConfig) return {};
    return Levels::UserExtension::GetTargetLevelId(*User, *GameConfig);
}

}  // namespace Movra::GameCore::Gameplay::States
