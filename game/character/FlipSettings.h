#pragma once

#include "game/character/IFlipSettings.h"

namespace Game::Character {

// The base jump and flip tunables, a configuration asset; the values here are
// those of a fresh asset.
class FlipSettings final : public IFlipSettings {
public:
    ~FlipSettings() override;

    Engine::AnimationCurve baseForceCurve;    // normalised charge -> jump strength (m/s)
    Engine::AnimationCurve baseUpForceCurve;  // extra up force for a jump along the depth axis
    float addAngleForce = 0.0f;               // jump direction tilt about world x
    float forceHoldTime = 1.0f;               // charge that reaches the end of the force curve
    float maxVelocityMagnitude = 0.0f;        // hips speed limit just after a jump
    float baseTorqueForce = 50.0f;
    Engine::Vector3 toruqeVector{-1.0f, 0.0f, 0.0f};
    Engine::Vector3 magnetHipsLocalRotation{35.0f, 0.0f, 0.0f};
    float magnetTorque = 100.0f;
    Engine::AnimationCurve airTorqueCurve;    // 0..1 of TorqueAccelerationTime -> factor
    float airTimeThreshold = 0.1f;
    float torqueAccelerationTime = 1.0f;
    float startTimeForUseAirTorque = 1.0f;
    Engine::Vector3 airTorqueVector{-1.0f, 0.0f, 0.0f};
    bool accumulateForceAfterMagneted = false;
    bool landingOnLeg = false;
    float angleForStibilize = 10.0f;
    bool canDoubleJump = false;

    float AngleForStibilize() const override { return angleForStibilize; }
    bool LandingOnLeg() const override { return landingOnLeg; }
    void SetLandingOnLeg(bool value) override { landingOnLeg = value; }
    bool AccumulateForceAfterMagneted() const override { return accumulateForceAfterMagneted; }
    const Engine::AnimationCurve& BaseForceCurve() const override { return baseForceCurve; }
    const Engine::AnimationCurve& BaseUpForceCurve() const override { return baseUpForceCurve; }
    float ForceHoldTime() const override { return forceHoldTime; }
    float MaxVelocityMagnitude() const override { return maxVelocityMagnitude; }
    float AirTimeThreshold() const override { return airTimeThreshold; }
    float AddAngleForce() const override { return addAngleForce; }
    float BaseTorqueForce() const override { return baseTorqueForce; }
    Engine::Vector3 ToruqeVector() const override { return toruqeVector; }
    Engine::Vector3 MagnetHipsLocalRotation() const override { return magnetHipsLocalRotation; }
    float MagnetTorque() const override { return magnetTorque; }
    float StartTimeForUseAirTorque() const override { return startTimeForUseAirTorque; }
    Engine::Vector3 AirTorqueVector() const override { return airTorqueVector; }
    float TorqueAccelerationTime() const override { return torqueAccelerationTime; }
    const Engine::AnimationCurve& AirTorqueCurve() const override { return airTorqueCurve; }
    bool CanDoubleJump() const override { return canDoubleJump; }
    float BaseForce(float holdTime) const override { return baseForceCurve.Evaluate(holdTime); }
};

}  // namespace Game::Character
