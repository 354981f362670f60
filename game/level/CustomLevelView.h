#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "framework/gamecore/LevelInfo.h"
#include "game/level/AbilityType.h"
#include "game/level/BaseLevelComponent.h"
#include "game/level/LevelTriggers.h"
#include "game/level/TrampolineAbility.h"

namespace Game::Input {
class GameInputController;
}
namespace Modules::Core::Modules::Scripts::Model::GameData {
class GameDataModel;
}
namespace Movra::GameCore::Main {
class CustomGameConfig;
}
namespace Test {
class TrampolineConfig;
}

namespace Movra::GameCore::Gameplay {

class ILevelResult;
class IPlayerController;
class ISkinController;
class ITutorialController;

// The level's conductor, on the root of every level template. Shown: the
// components initialise, the hero spawns frozen at the start point. Started:
// touch input on, death and finish armed (each handler once), the hero
// simulated. A death, a fail raised elsewhere (a push) or the finish disarms
// both triggers; the finish completes at once when the hero touches
// something, else at its next contact or a fall into the death volume, and
// hands over to the trampoline finale when the level has one and it is
// switched on. Revived: the components restore themselves and both triggers
// are armed again.
class CustomLevelView final : public LevelInfo {
public:
    std::string TypeName() const override { return "Movra.GameCore.Gameplay.CustomLevelView"; }

    // Asset data.
    std::vector<Engine::Ref<BaseLevelComponent>> levelComponents;
    Engine::Ref<DeathTrigger> deathTrigger;
    Engine::Ref<FinishTrigger> finishTrigger;
    Engine::Ref<Engine::GameObject> startPlayerPoint;
    Engine::Ref<Engine::GameObject> finishPoint;
    Engine::Ref<TrampolineAbility> trampolineAbility;  // may be absent

    Engine::GameObject* StartPlayerPoint() const { return startPlayerPoint.Get(); }
    Engine::GameObject* FinishPoint() const { return finishPoint.Get(); }
    TrampolineAbility* GetTrampolineAbility() const { return trampolineAbility.Get(); }

    void Inject(Engine::DI::Container& container) override;

    void Initialize(std::shared_ptr<LevelConfig> config) override;
    void DeInitialize() override;
    void StartLevel();
    void ReviveLevel();
    // Authoring: fills the triggers and the component list from the level's
    // children and validates every component.
    void Validate();
    // The authored triggers and list must be what Validate would fill in.
    void CheckAuthoring(std::vector<std::string>& problems) const override;

protected:
    void OnDestroy() override;

private:
    void PrepareLevel();
    void ArmDeathAndFinish();
    void DisarmAll();
    void ProcessLoseLevel();
    void ProcessLevelFailed();
    void ProcessFinishTrigger();
    void ProcessPlayerCollisionAfterFinishTrigger(bool isCollision);
    void ProcessDeathTriggerAfterFinish();
    void ProcessLevelRestart();
    void ProcessFailTrampoline(int32_t jumpCount);
    void ProcessCompleteTrampoline(int32_t jumpCount);
    void CompleteLevel();
    bool TryStartTrampolineBehaviour();
    void FinishWithJumps(int32_t jumpCount);
    void SetInput(bool enabled);
    void SetAbility(EAbilityType type);
    void UnsubscribeFromHero();
    bool StabilizeAfterFinish() const;
    bool TrampolineEnabled() const;

    std::shared_ptr<::Modules::Core::Modules::Scripts::Model::GameData::GameDataModel> gameDataModel;
    std::shared_ptr<Game::Input::GameInputController> inputController;
    std::shared_ptr<ILevelResult> levelResult;
    std::shared_ptr<ISkinController> skinController;
    std::shared_ptr<IAbilityController> abilityController;
    std::shared_ptr<Test::TrampolineConfig> trampolineConfig;
    std::shared_ptr<Main::CustomGameConfig> gameConfig;
    std::shared_ptr<ITutorialController> tutorialController;

    // The hero whose contact event holds our after-finish handler.
    IPlayerController* m_subscribedHero = nullptr;
    Engine::Ref<Engine::Component> m_subscribedHeroComponent;
    std::string m_delayId;  // the delayed actions of this level view
};

}  // namespace Movra::GameCore::Gameplay
