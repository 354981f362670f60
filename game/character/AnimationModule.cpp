/*
 * Poses the hero by two routes that meet in the animated copy: triggers choose its animation, and
 * each physics step its bone rotations become the joints' targets. Start takes the joint and bone
 * lists from the rig and records the joints' starting rotations; until then UpdateJointTargets
 * does nothing. Triggers work earlier, because they fall back to asking the rig for its animator.
 */
#include "game/character/AnimationModule.h"

#include "engine/anim/Animator.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/character/ActiveRagdoll.h"
#include "game/character/ConfigurableJointExtensions.h"

namespace ActiveRagdoll {

RAGFLIP_COMPONENT(AnimationModule, "ActiveRagdoll.AnimationModule");

AnimationModule::AnimationModule()
    : sitTrigger(Engine::Animator::StringToHash("sit")),
      rotateTrigger(Engine::Animator::StringToHash("rotate")),
      landingBridgeTrigger(Engine::Animator::StringToHash("bridge")),
      landingLegTrigger(Engine::Animator::StringToHash("standHandsUp")),
      idleTrigger(Engine::Animator::StringToHash("idle")) {}

void AnimationModule::Start() {
    ActiveRagdoll* rig = Rig();
    if (!rig) return;
    // These are copies, so the rig's lists must be filled by now and later changes to them are not
    // seen here.
    _joints = rig->Joints;
    _animatedBones = rig->AnimatedBones;
    _animator = rig->AnimatedAnimator();
    _initialJointsRotation.clear();
    _initialJointsRotation.reserve(_joints.size());
    // The reference each later target is measured against, so it has to be read before the
    // simulation bends the limbs. Null joints get the identity to keep the indices aligned.
    for (const auto& joint : _joints)
        _initialJointsRotation.push_back(joint ? joint->GetTransform()->LocalRotation() : Engine::Quaternion(1, 0, 0, 0));
    m_started = true;
}

void AnimationModule::UpdateJointTargets() {
    if (!m_started) return;
    // The shorter list sets the bound, so a joint without a matching bone entry is left alone.
    const size_t count = std::min(_joints.size(), _animatedBones.size());
    for (size_t i = 0; i < count; ++i) {
        Engine::ConfigurableJoint* joint = _joints[i].Get();
        const Engine::Transform* bone = _animatedBones[i].Get();
        if (!joint || !bone) continue;
        ConfigurableJointExtensions::SetTargetRotationLocal(*joint, bone->LocalRotation(), _initialJointsRotation[i]);
    }
}

void AnimationModule::ResetTriggers() {
    Engine::Animator* animator = _animator ? _animator.Get() : (Rig() ? Rig()->AnimatedAnimator() : nullptr);
    if (!animator) return;
    for (int trigger : {sitTrigger, rotateTrigger, landingBridgeTrigger, landingLegTrigger, idleTrigger})
        animator->ResetTrigger(trigger);
}

void AnimationModule::Play(int trigger) {
    // A trigger set earlier and not yet consumed could still fire after the new one; clearing all
    // five leaves only the latest request pending.
    ResetTriggers();
    Engine::Animator* animator = _animator ? _animator.Get() : (Rig() ? Rig()->AnimatedAnimator() : nullptr);
    if (animator) animator->SetTrigger(trigger);
}

void AnimationModule::PlayIdle() { Play(idleTrigger); }
void AnimationModule::PlaySitAnimation(bool sit) { Play(sit ? sitTrigger : rotateTrigger); }
void AnimationModule::PlayRotateAnimation() { Play(rotateTrigger); }
void AnimationModule::PlayLandingBridgeAnimation() { Play(landingBridgeTrigger); }
void AnimationModule::PlayLandingLegAnimation() { Play(landingLegTrigger); }

}  // namespace ActiveRagdoll
