#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "game/character/BodyPart.h"
#include "game/character/CollisionCheckManager.h"
#include "game/character/FlipSettingsController.h"
#include "game/character/IFlipSettings.h"

namespace Game::Character {

// Turns a charge and release into the jump: the impulse along the legs, the
// flip spin, one extra jump in the air when the settings allow it, the magnet
// that turns the hips into the take-off pose, the spin held in the air, and a
// short clamp of the hips' speed after each jump. Called from touch handlers
// (frame time), never from the physics step.
class FlipController final : public Engine::Component {
public:
    std::string TypeName() const override { return "Game.Character.FlipController"; }

    Engine::Ref<Engine::Rigidbody> hipsRb;
    std::vector<Engine::Ref<Engine::Rigidbody>> torqueRbs;
    Engine::Ref<Engine::Transform> footPoint;
    Engine::Ref<Engine::Transform> kneePoint;  // feet to knees is the jump direction
    Engine::Ref<Engine::Transform> headPoint;
    float hipsRbForceCeff = 1.0f;
    Engine::Ref<CollisionCheckManager> collisionCheckManager;
    std::shared_ptr<FlipSettingsController> flipSettingsController;
    // The settings in force: the template's, else the base of the container's controller.
    std::shared_ptr<IFlipSettings> flipSettings;
    int32_t countJump = 0;
    bool isPress = false;
    std::vector<Engine::Ref<BodyPart>> bodyParts;

    // How long each jump's speed check runs (seconds of frame time).
    static constexpr float kSpeedCheckSeconds = 0.35f;

    // (value - oldMin) x (newMax - newMin) / (oldMax - oldMin) + newMin, kept
    // between newMin and newMax whichever way round they are. An empty old
    // range answers newMax from oldMin on and newMin below it.
    static float Map(float value, float oldMin, float oldMax, float newMin, float newMax);

    void ResetJumpCount() { countJump = 0; }
    // The jump for a charge of `time` seconds; false when it is not allowed now.
    bool TryFlip(float time);
    // One frame of magnet torque; false when none was applied.
    bool TryUseMagnet();
    // One frame of spin; `time` is the air time beyond StartTimeForUseAirTorque.
    void TryAirFlip(float time);
    // The jump's velocity change (per kilogram) for a charge of `time` seconds.
    Engine::Vector3 VectorForce(float time) const;

    // The jump permission alone: counts the jump when it is allowed.
    bool TakeJump();
    // Speed checks still running.
    int RunningSpeedChecks() const;

    void Inject(Engine::DI::Container& container) override;

protected:
    void Update() override;

private:
    void ClampHipsSpeed();
    const IFlipSettings& Settings() const;

    std::array<float, 4> m_speedChecks{};  // seconds left of each running check (0: free)
};

}  // namespace Game::Character
