#pragma once

#include "engine/core/Easing.h"
#include "engine/core/Math.h"
#include "engine/scene/ConfigAsset.h"

namespace Game::Character {

// The jump and flip tunables in force: the base settings or a special
// ability's decorator over them. Angles in degrees, times in seconds.
class IFlipSettings : public Engine::ConfigAsset {
public:
    ~IFlipSettings() override;

    virtual float AngleForStibilize() const = 0;
    virtual bool LandingOnLeg() const = 0;
    virtual void SetLandingOnLeg(bool value) = 0;
    virtual bool AccumulateForceAfterMagneted() const = 0;
    virtual const Engine::AnimationCurve& BaseForceCurve() const = 0;
    virtual const Engine::AnimationCurve& BaseUpForceCurve() const = 0;
    virtual float ForceHoldTime() const = 0;
    virtual float MaxVelocityMagnitude() const = 0;
    virtual float AirTimeThreshold() const = 0;
    virtual float AddAngleForce() const = 0;
    virtual float BaseTorqueForce() const = 0;
    virtual Engine::Vector3 ToruqeVector() const = 0;
    virtual Engine::Vector3 MagnetHipsLocalRotation() const = 0;
    virtual float MagnetTorque() const = 0;
    virtual float StartTimeForUseAirTorque() const = 0;
    virtual Engine::Vector3 AirTorqueVector() const = 0;
    virtual float TorqueAccelerationTime() const = 0;
    virtual const Engine::AnimationCurve& AirTorqueCurve() const = 0;
    virtual bool CanDoubleJump() const = 0;
    // Jump strength at a normalised charge (0..1).
    virtual float BaseForce(float holdTime) const = 0;
};

}  // namespace Game::Character
