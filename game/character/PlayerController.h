#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/Connection.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Tween.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "game/character/CollisionCheckManager.h"
#include "game/character/EAbilityType.h"
#include "game/input/TouchData.h"

namespace Engine {
class Animator;
class Rigidbody;
class Transform;
class VirtualCamera;
}  // namespace Engine

namespace ActiveRagdoll {
class ActiveRagdoll;
class AnimationModule;
class PhysicsModule;
enum class BALANCE_MODE : int32_t;
}  // namespace ActiveRagdoll

namespace Effects {
class IHapticQueue;
}

namespace Game::Input {
class GameInputController;
}

namespace Movra::GameCore::Gameplay {
class ILevelResult;
}

namespace Game::Character {

class AbilityController;
class FlipController;
class FlipSettingsController;
class IFlipSettings;
class ILevelProgressController;
class ISpecialAbility;
class PlayerSettings;

// The hero's brain: one finger crouches and charges on a press, jumps and
// flips on the release, spins further when held again in the air; a landing
// on the feet close to upright freezes the body and stands it up. Obstacles
// push it and fail the level. Scene references come with the hero's asset,
// services from the container that instantiates it (the ones marked "may be
// absent" are skipped when unbound).
class PlayerController final : public Engine::Component {
public:
    std::string TypeName() const override { return "Game.Character.PlayerController"; }

    // Raised after a successful jump started by a real touch release.
    Engine::Event<> OnJumped;

    // Scene.
    Engine::Ref<ActiveRagdoll::ActiveRagdoll> activeRagdoll;
    Engine::Ref<ActiveRagdoll::PhysicsModule> physicsModule;
    Engine::Ref<ActiveRagdoll::AnimationModule> animationModule;
    Engine::Ref<FlipController> flipControler;
    Engine::Ref<CollisionCheckManager> collisionCheckManager;
    Engine::Ref<Engine::VirtualCamera> virtualCamera;
    EAbilityType testAbilityType = EAbilityType::None;

    // Container.
    std::shared_ptr<Input::GameInputController> inputController;       // may be absent
    std::shared_ptr<FlipSettingsController> flipSettingsController;    // may be absent: the asset's settings stay
    std::shared_ptr<ILevelProgressController> levelController;         // may be absent
    std::shared_ptr<AbilityController> abilityController;              // may be absent
    std::shared_ptr<Movra::GameCore::Gameplay::ILevelResult> levelResult;  // may be absent
    std::shared_ptr<const PlayerSettings> playerSettings;              // code defaults when absent
    std::shared_ptr<Effects::IHapticQueue> hapticQueue;                // may be absent

    // Runtime.
    std::shared_ptr<IFlipSettings> flipSettings;
    bool isOnFloor = true;
    bool canStabilize = true;
    float holdTime = 0.0f;
    float accumulateForceTime = 0.0f;
    float airTime = 0.0f;
    bool flipStarted = false;
    int32_t successFlipCount = 0;
    int32_t totalFlipCount = 0;
    ISpecialAbility* specialAbility = nullptr;
    bool characterInIdle = true;
    bool canLegLandingStabilize = true;
    bool canFail = true;

    // The flip turns the body this far on the way down before it opens out
    // into the landing pose (degrees).
    static constexpr float kOpenOutDegrees = 250.0f;
    // Seconds after a push before the camera lets the body go.
    static constexpr float kKillDelay = 0.5f;

    Engine::Animator* PhysicsAnimator() const;
    Engine::Vector3 HipsPosition() const;
    Engine::Transform* HipsTransform() const;
    bool IsCollision() const;
    FlipController* FlipControler() const { return flipControler.Get(); }

    // Turns the input controller on or off; the hero's touch handlers are
    // removed, and added again when `status` is true.
    void SetInputEnabled(bool status);
    // Touch steps without the UI check, for callers that forward touches
    // themselves (the tutorial); the release raises no OnJumped.
    void TouchStarted();
    void TouchHeld();
    void TouchFinished();

    void Push(const Engine::Vector3& pushForce, Engine::ForceMode forceMode);
    void Kill();
    void PrepareTrampoline(const Engine::Vector3& startPosition);
    void StabilizeAfterFinish();
    void EnablePhysics(bool enable);
    // Handlers of the contact-state event: as (object, member) pairs, or as a
    // function whose connection removes it.
    template <typename T>
    void SubscribeOnCollision(T* object, void (T::*member)(bool)) {
        if (CollisionCheckManager* checks = collisionCheckManager.Get()) checks->CollisionStateChanged.Add(object, member);
    }
    template <typename T>
    void UnubscribeOnCollision(T* object, void (T::*member)(bool)) {
        if (CollisionCheckManager* checks = collisionCheckManager.Get()) checks->CollisionStateChanged.Remove(object, member);
    }
    [[nodiscard]] Engine::Connection SubscribeOnCollision(std::function<void(bool)> action);
    void UnubscribeOnCollision(Engine::Connection& connection) { connection.Disconnect(); }
    void TestSetAbility() { SetSpecialAbility(testAbilityType); }
    void SetSpecialAbility(EAbilityType abilityType);

    // Cuts the hero off for good, at once: no touch handler, ability change,
    // restart event or delayed action reaches it any more (a replaced hero).
    void Deactivate();
    // The delayed actions this controller has pending (landing stabilisation included).
    int PendingDelayedActions() const;
    bool LandingStabilizationPending() const { return m_landingStabilization.IsActive(); }

    void Inject(Engine::DI::Container& container) override;

    // The per-frame steps (Update runs them).
    void Tick(float deltaTime);

protected:
    void Awake() override;
    void Update() override { Tick(DeltaTime()); }
    void OnDestroy() override;

private:
    static float DeltaTime();
    void ProcessOnTouchStarted(Input::TouchData data);
    void ProcessTouchHeld(Input::TouchData data);
    void ProcessOnTouchFinished(Input::TouchData data);
    void OnTouchStarted(bool fullLandingReset);
    void OnTouchHeld(float deltaTime);
    bool OnTouchFinished();
    void ProccessSuccessFlip();
    void ProcessJumpStateChangedAfterSuccessFlip(bool canJump);
    void ProcessJumpStateChangedAfterRealiseTouch(bool canJump);
    void ProcessTrampolineJumpStateChanged(bool canJump);
    bool TryActiveLandingLegStabilization();
    void FloorChanged(bool onFloor);
    void SetBalanceMode(ActiveRagdoll::BALANCE_MODE mode);
    void AddTouchHandlers();
    void RemoveTouchHandlers();
    void RemoveLandingHandlers();
    void OpenOutStep(float deltaTime);
    void RequestHeavyHaptic();
    const IFlipSettings& Settings() const;
    const PlayerSettings& Player() const;

    bool m_deactivated = false;
    // The landing pose waits until a flip has come round (see kOpenOutDegrees).
    bool m_openOutPending = false;
    float m_flipDegrees = 0.0f;
    Engine::Ref<Engine::Rigidbody> m_chest;
    Engine::TweenHandle m_landingStabilization;  // "landing_stabilization", this controller's own
    std::array<Engine::TweenHandle, 2> m_delayed;  // the kill after a push, the trampoline idle
    Engine::Connection m_restart;
};

}  // namespace Game::Character
