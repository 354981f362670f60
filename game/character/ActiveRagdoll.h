#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Joints.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "game/character/ActiveRagdollBodyPart.h"
#include "game/character/PlayerSettings.h"

namespace Engine {
class Animator;
}

namespace ActiveRagdoll {

// The hero's body: an invisible animated skeleton and a physical copy of
// rigid bodies whose joint drives chase the animated bones (AnimationModule),
// balanced by PhysicsModule. Each physics step it keeps the animated copy on
// the physical torso and clamps every body's speed.
class ActiveRagdoll final : public Engine::Component {
public:
    std::string TypeName() const override { return "ActiveRagdoll.ActiveRagdoll"; }

    // Loaded from the template's asset reference, else from the container, else code defaults.
    std::shared_ptr<const Game::Character::PlayerSettings> playerSettings;

    Engine::Ref<Engine::Transform> _animatedTorso;
    Engine::Ref<Engine::Rigidbody> _physicalTorso;
    // Index-aligned with Joints; built at creation when empty.
    std::vector<Engine::Ref<Engine::Transform>> AnimatedBones;
    std::vector<Engine::Ref<Engine::ConfigurableJoint>> Joints;
    std::vector<Engine::Ref<Engine::Rigidbody>> Rigidbodies;
    std::vector<BodyPart> _bodyParts;
    Engine::Ref<Engine::Animator> _animatedAnimator;
    Engine::Ref<Engine::Animator> _physicalAnimator;
    bool SyncTorsoPositions = true;
    bool SyncTorsoRotations = true;
    Engine::Quaternion startTorsoRotation{1.0f, 0.0f, 0.0f, 0.0f};

    int32_t ID() const { return m_id; }
    int32_t SolverIterations() const { return Settings().SolverIterations(); }
    int32_t VelSolverIterations() const { return Settings().VelocitySolverIterations(); }
    float MaxAngularVelocity() const { return Settings().MaxAngularVelocity(); }
    Engine::Transform* AnimatedTorso() const { return _animatedTorso.Get(); }
    Engine::Rigidbody* PhysicalTorso() const { return _physicalTorso.Get(); }
    std::vector<BodyPart>& BodyParts() { return _bodyParts; }
    Engine::Animator* AnimatedAnimator() const { return _animatedAnimator.Get(); }
    Engine::Animator* PhysicalAnimator() const { return _physicalAnimator.Get(); }
    const Game::Character::PlayerSettings& Settings() const;

    // The first body part of that name, or null.
    BodyPart* GetBodyPart(std::string_view name);
    void SetStrengthScaleForAllBodyParts(float scale);
    void ResetVelocities();
    // Frees the torso of every movement constraint, then pushes it.
    void Push(const Engine::Vector3& pushForce, Engine::ForceMode forceMode);
    void ActivateRagdoll() {}
    // The torso simulates exactly when enabled (kinematic otherwise).
    void EnablePhysic(bool enable);
    // Turns the torso back to its start rotation over 0.25 s of game time,
    // kinematic meanwhile, then lets it go at rest.
    void ResetTorsoRotation();

    // The rig's per-step work (also run by FixedUpdate).
    void PhysicsStep();

    void Inject(Engine::DI::Container& container) override;

protected:
    void Awake() override;
    void Start() override;
    void FixedUpdate() override { PhysicsStep(); }

private:
    static inline int32_t _ID_COUNT = 0;
    int32_t m_id = 0;
};

}  // namespace ActiveRagdoll
