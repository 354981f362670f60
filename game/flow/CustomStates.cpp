#include "game/flow/CustomStates.h"

#include "engine/anim/StateMachineBehaviour.h"
#include "engine/core/Time.h"
#include "framework/data/User.h"
#include "framework/gamecore/GameCoreConfig.h"
#include "framework/gamecore/GameCoreRegistrations.h"
#include "game/flow/CustomUserExtension.h"

namespace Movra::GameCore::Gameplay::States {

void CustomLoadingState::OnEnter() {
    Engine::Time::targetFrameRate = 30;
    LoadingState::OnEnter();
}

std::string CustomLoadingState::TargetLevelId() const {
    if (!User || !GameConfig) return {};
    return Game::Flow::CustomUserExtension::CustomGetTargetLevelId(*User, *GameConfig);
}

void CustomLoadingState::OnTrackEvent() {
    if (Analytics) Analytics->CustomEvent("game_complete_load", nullptr, Core::Analytics::AnalyticsType::Default, true);
}

}  // namespace Movra::GameCore::Gameplay::States

namespace Game::Flow {

void RegisterFlowStates() {
    using namespace Movra::GameCore::Gameplay::States;
    Movra::GameCore::RegisterGameCoreTypes();
    auto& registry = Engine::StateMachineBehaviourRegistry::Global();
    auto add = [&registry]<typename T>(const char* name, T*) {
        if (!registry.Contains(name)) registry.Register<T>(name);
    };
    add("CustomLoadingState", static_cast<CustomLoadingState*>(nullptr));
    add("CustomMenuState", static_cast<CustomMenuState*>(nullptr));
    add("CustomLevelStartState", static_cast<CustomLevelStartState*>(nullptr));
    add("CustomSubLevelStartState", static_cast<CustomSubLevelStartState*>(nullptr));
    add("CustomLevelCompleteState", static_cast<CustomLevelCompleteState*>(nullptr));
    add("CustomLevelFailState", static_cast<CustomLevelFailState*>(nullptr));
    add("ReviveState", static_cast<ReviveState*>(nullptr));
}

}  // namespace Game::Flow
