#pragma once

#include <memory>

#include "game/character/FlipSettings.h"

namespace Game::Character {

// Answers every member from the base settings; the abilities' decorators
// override a few. Without a base it answers a fresh asset's values.
class FlipSettingsDecorator : public IFlipSettings {
public:
    ~FlipSettingsDecorator() override;

    std::shared_ptr<FlipSettings> flipSettings;  // the base
    float addAngleForceToMain = 0.0f;

    float AngleForStibilize() const override { return Base().AngleForStibilize(); }
    bool LandingOnLeg() const override { return Base().LandingOnLeg(); }
    // Writes through to the base.
    void SetLandingOnLeg(bool value) override {
        if (flipSettings) flipSettings->SetLandingOnLeg(value);
    }
    bool AccumulateForceAfterMagneted() const override { return Base().AccumulateForceAfterMagneted(); }
    const Engine::AnimationCurve& BaseForceCurve() const override { return Base().BaseForceCurve(); }
    const Engine::AnimationCurve& BaseUpForceCurve() const override { return Base().BaseUpForceCurve(); }
    float ForceHoldTime() const override { return Base().ForceHoldTime(); }
    float MaxVelocityMagnitude() const override { return Base().MaxVelocityMagnitude(); }
    float AirTimeThreshold() const override { return Base().AirTimeThreshold(); }
    float AddAngleForce() const override { return Base().AddAngleForce() + addAngleForceToMain; }
    float BaseTorqueForce() const override { return Base().BaseTorqueForce(); }
    Engine::Vector3 ToruqeVector() const override { return Base().ToruqeVector(); }
    Engine::Vector3 MagnetHipsLocalRotation() const override { return Base().MagnetHipsLocalRotation(); }
    float MagnetTorque() const override { return Base().MagnetTorque(); }
    float StartTimeForUseAirTorque() const override { return Base().StartTimeForUseAirTorque(); }
    Engine::Vector3 AirTorqueVector() const override { return Base().AirTorqueVector(); }
    float TorqueAccelerationTime() const override { return Base().TorqueAccelerationTime(); }
    const Engine::AnimationCurve& AirTorqueCurve() const override { return Base().AirTorqueCurve(); }
    bool CanDoubleJump() const override { return Base().CanDoubleJump(); }
    float BaseForce(float holdTime) const override { return Base().BaseForce(holdTime); }

protected:
    const FlipSettings& Base() const;
};

// The jetpack: a stronger, steeper jump and one more jump in the air.
class JetpackSettingsDecorator final : public FlipSettingsDecorator {
public:
    ~JetpackSettingsDecorator() override;

    float increaseJumpForcePercent = 0.0f;
    int32_t levelToAvailable = 2;  // the menu offers the jetpack from this level on

    int32_t LevelToAvailable() const { return levelToAvailable; }
    bool CanDoubleJump() const override { return true; }
    float BaseForce(float holdTime) const override {
        const float b = Base().BaseForce(holdTime);
        return b + b * (increaseJumpForcePercent / 100.0f);
    }
};

// The trampoline: a steeper jump and never a jump in the air.
class TrampolineSettingsDecorator final : public FlipSettingsDecorator {
public:
    ~TrampolineSettingsDecorator() override;
    bool CanDoubleJump() const override { return false; }
};

}  // namespace Game::Character
