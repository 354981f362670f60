#pragma once

#include "engine/physics/Joints.h"

namespace ActiveRagdoll {

// A joint drive as the rig stores and scales it: spring (N m/rad), damper
// (N m s/rad) and the largest torque (N m). The other drive settings stay at
// the physics engine's defaults.
class JointDriveConfig {
public:
    float _positionSpring = 0.0f;
    float _positionDamper = 0.0f;
    float _maximumForce = 0.0f;

    static const JointDriveConfig ZERO;

    constexpr JointDriveConfig() = default;
    constexpr JointDriveConfig(float spring, float damper, float maximumForce)
        : _positionSpring(spring), _positionDamper(damper), _maximumForce(maximumForce) {}

    float PositionSpring() const { return _positionSpring; }
    float PositionDamper() const { return _positionDamper; }
    float MaximumForce() const { return _maximumForce; }

    static JointDriveConfig FromDrive(const Engine::JointDrive& drive) {
        return {drive.positionSpring, drive.positionDamper, drive.maximumForce};
    }
    Engine::JointDrive ToDrive() const { return {_positionSpring, _positionDamper, _maximumForce}; }

    JointDriveConfig operator*(float scale) const {
        return {_positionSpring * scale, _positionDamper * scale, _maximumForce * scale};
    }
    bool operator==(const JointDriveConfig&) const = default;
};

}  // namespace ActiveRagdoll
