#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Joints.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "game/character/RagdollModule.h"

namespace Engine {
class Animator;
}

namespace ActiveRagdoll {

// Makes the physical joints chase the animated bones every physics step and
// plays the hero's poses through the animated copy's triggers.
class AnimationModule final : public Module {
public:
    AnimationModule();
    std::string TypeName() const override { return "ActiveRagdoll.AnimationModule"; }

    // Where the arms and head would aim; kept for callers, not used by the game.
    Engine::Vector3 AimDirection{0.0f, 0.0f, 1.0f};

    void PlayIdle();
    // "sit" while charging, else "rotate".
    void PlaySitAnimation(bool sit);
    void PlayRotateAnimation();
    void PlayLandingBridgeAnimation();
    void PlayLandingLegAnimation();
    void ResetTriggers();

    // One step of joint targets (also run by FixedUpdate).
    void UpdateJointTargets();

    const int sitTrigger;
    const int rotateTrigger;
    const int landingBridgeTrigger;
    const int landingLegTrigger;
    const int idleTrigger;

protected:
    void Start() override;
    void FixedUpdate() override { UpdateJointTargets(); }

private:
    void Play(int trigger);

    std::vector<Engine::Quaternion> _initialJointsRotation;
    std::vector<Engine::Ref<Engine::ConfigurableJoint>> _joints;
    std::vector<Engine::Ref<Engine::Transform>> _animatedBones;
    Engine::Ref<Engine::Animator> _animator;
    bool m_started = false;
};

}  // namespace ActiveRagdoll
