/*
 * Converts a wanted rotation into the target rotation a configurable joint expects. The two
 * setters differ in how they combine start and target, one for local space and one for world
 * space; both then use JointSpaceTarget to express the result in the joint's own axes. A target
 * equal to the start gives the identity, meaning no turn.
 */
#include "game/character/ConfigurableJointExtensions.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Log.h"
#include "engine/physics/Joints.h"

namespace ActiveRagdoll {

Engine::Quaternion ConfigurableJointExtensions::JointSpaceTarget(const Engine::ConfigurableJoint& joint,
                                                                 const Engine::Quaternion& middle) {
    const Engine::Vector3 right = joint.Axis();
    // The two axes must not be parallel, or their cross product has no direction. They need not be
    // perpendicular, since up is derived again from forward and right.
    const Engine::Vector3 forward = Engine::Math::Normalize(glm::cross(joint.Axis(), joint.SecondaryAxis()));
    const Engine::Vector3 up = Engine::Math::Normalize(glm::cross(forward, right));
    const Engine::Quaternion worldToJoint = Engine::LookRotation(forward, up);
    // Changes the frame the turn is expressed in, not its angle. With axis X and secondary axis Y
    // the joint frame is the identity and the rotation passes through unchanged.
    return glm::inverse(worldToJoint) * middle * worldToJoint;
}

void ConfigurableJointExtensions::SetTargetRotationLocal(Engine::ConfigurableJoint& joint,
                                                         const Engine::Quaternion& targetLocalRotation,
                                                         const Engine::Quaternion& startLocalRotation) {
    // A mismatch is only logged; the target is still set below.
    if (joint.ConfiguredInWorldSpace())
        Engine::Log::Error(
            "SetTargetRotationLocal should not be used with joints that are configured in world space. For world "
            "space joints, use SetTargetRotation.");
    // The turn runs from target back to start: for a start of 10 degrees and a target of 40 about
    // the same axis, it is -30.
    joint.SetTargetRotation(JointSpaceTarget(joint, glm::inverse(targetLocalRotation) * startLocalRotation));
}

void ConfigurableJointExtensions::SetTargetRotation(Engine::ConfigurableJoint& joint,
                                                    const Engine::Quaternion& targetWorldRotation,
                                                    const Engine::Quaternion& startWorldRotation) {
    if (!joint.ConfiguredInWorldSpace())
        Engine::Log::Error(
            "SetTargetRotation must be used with joints that are configured in world space. For local space joints, "
            "use SetTargetRotationLocal.");
    joint.SetTargetRotation(JointSpaceTarget(joint, startWorldRotation * glm::inverse(targetWorldRotation)));
}

}  // namespace ActiveRagdoll
