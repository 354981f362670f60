#pragma once

#include "engine/core/Math.h"

namespace Engine {
class ConfigurableJoint;
}

namespace ActiveRagdoll {

// Drive targets from rotations of the joint's own object. A joint's target
// rotation lives in its joint frame (axis, secondary axis) and is relative to
// the pose the joint started from; these convert a wanted rotation into it.
struct ConfigurableJointExtensions {
    // For joints in local space: `targetLocalRotation` is the wanted local
    // rotation of the joint's object, `startLocalRotation` its local rotation
    // when the joint was set up.
    static void SetTargetRotationLocal(Engine::ConfigurableJoint& joint, const Engine::Quaternion& targetLocalRotation,
                                       const Engine::Quaternion& startLocalRotation);
    // The world-space twin.
    static void SetTargetRotation(Engine::ConfigurableJoint& joint, const Engine::Quaternion& targetWorldRotation,
                                  const Engine::Quaternion& startWorldRotation);
    // The joint's target rotation for a wanted rotation, from the middle term
    // (inverse(target) x start for local space): inverse(J) x middle x J.
    static Engine::Quaternion JointSpaceTarget(const Engine::ConfigurableJoint& joint, const Engine::Quaternion& middle);
};

}  // namespace ActiveRagdoll
