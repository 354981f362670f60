#pragma once

#include <cstdint>

#include "engine/core/Easing.h"
#include "engine/scene/ConfigAsset.h"
#include "game/character/JointDriveConfig.h"

namespace Game::Character {

// The hero's tunables, a configuration asset; the values here are those of a
// fresh asset. Times are seconds of game time.
class PlayerSettings final : public Engine::ConfigAsset {
public:
    // Out of line, so every program that makes one links its registration.
    ~PlayerSettings() override;

    int32_t solverIterations = 20;         // position solver iterations of every rag-doll body
    int32_t velocitySolverIterations = 8;  // velocity solver iterations of every rag-doll body
    float maxAngularVelocity = 1000.0f;
    float maxDepenetrationVelocity = 5.0f;
    float maxSpeed = 35.0f;                // per-step speed clamp of every rag-doll body
    float customTorsoAngularDrag = 0.05f;  // quadratic angular drag of the torso
    float upRightTorque = 120.0f;          // upright-torque balance strength
    Engine::AnimationCurve upRightTorqueCurve;  // upright torque by tilt (tilt in degrees / 180)
    float upRightDamping = 0.0f;           // upright-torque resistance to the torso's tipping spin, per rad/s
    ActiveRagdoll::JointDriveConfig stabilizerJointDrive;  // the stabiliser joint's angular drive
    float timeAfterFlip = 0.0f;            // before a stand-up landing is allowed again after a jump
    float timeCanJumpCollision = 0.5f;     // jump readiness survives the feet leaving contact this long
    float checkJumpColldownAfterFlip = 0.15f;  // jump readiness is not re-detected this long after a jump

    int32_t SolverIterations() const { return solverIterations; }
    int32_t VelocitySolverIterations() const { return velocitySolverIterations; }
    float MaxAngularVelocity() const { return maxAngularVelocity; }
    float MaxDepenetrationVelocity() const { return maxDepenetrationVelocity; }
    float MaxSpeed() const { return maxSpeed; }
    float CustomTorsoAngularDrag() const { return customTorsoAngularDrag; }
    float UpRightTorque() const { return upRightTorque; }
    const Engine::AnimationCurve& UpRightTorqueCurve() const { return upRightTorqueCurve; }
    float UpRightDamping() const { return upRightDamping; }
    const ActiveRagdoll::JointDriveConfig& StabilizerJointDrive() const { return stabilizerJointDrive; }
    float TimeAfterFlip() const { return timeAfterFlip; }
    float TimeCanJumpCollision() const { return timeCanJumpCollision; }
    float CheckJumpColldownAfterFlip() const { return checkJumpColldownAfterFlip; }
};

}  // namespace Game::Character
