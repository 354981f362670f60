/*
 * Decides whether a jump is allowed, turns its charge into impulses on the hips, the touching body
 * parts and the spin bodies, then holds the hips under a speed limit for a moment. TryFlip runs
 * the whole chain: TakeJump, VectorForce, the impulses, then a timer that Update counts down.
 * TryUseMagnet and TryAirFlip work apart from it and add one call's worth of torque each. All
 * tunables are read through Settings() at the time of use, so replacing flipSettings takes effect
 * on the next call.
 */
#include "game/character/FlipController.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/scene/ComponentRegistry.h"

namespace Game::Character {

// flipSettingsController, countJump and isPress are not registered; the controller comes from
// Inject.
RAGFLIP_COMPONENT(FlipController, "Game.Character.FlipController")
    .Field("hipsRb", &FlipController::hipsRb)
    .Field("torqueRbs", &FlipController::torqueRbs)
    .Field("footPoint", &FlipController::footPoint)
    .Field("kneePoint", &FlipController::kneePoint)
    .Field("headPoint", &FlipController::headPoint)
    .Field("hipsRbForceCeff", &FlipController::hipsRbForceCeff)
    .Field("collisionCheckManager", &FlipController::collisionCheckManager)
    .Field("flipSettings", &FlipController::flipSettings)
    .Field("bodyParts", &FlipController::bodyParts);

// Charge and air time become curve positions here: with an old range of 0 to 2 and a new one of 0
// to 1, 0.5 gives 0.25 and 3 is held at 1.
float FlipController::Map(float value, float oldMin, float oldMax, float newMin, float newMax) {
    const float low = std::min(newMin, newMax);
    const float high = std::max(newMin, newMax);
    // Answered first, because the formula below would divide by zero.
    if (oldMax == oldMin) return Engine::Clamp(value >= oldMin ? newMax : newMin, low, high);
    const float mapped = (value - oldMin) * (newMax - newMin) / (oldMax - oldMin) + newMin;
    return Engine::Clamp(mapped, low, high);
}

// A controller or settings object already assigned is kept; the container only fills gaps.
void FlipController::Inject(Engine::DI::Container& container) {
    if (!flipSettingsController) flipSettingsController = container.TryResolve<FlipSettingsController>();
    if (!flipSettings && flipSettingsController) flipSettings = flipSettingsController->GetFlipSettings(EAbilityType::None);
}

const IFlipSettings& FlipController::Settings() const {
    static const FlipSettings fresh;
    if (flipSettings) return *flipSettings;
    return fresh;
}

// A jump that CanJump() permits adds one to the count. The air jump needs a count of exactly 1, so
// it is refused before a first jump and after a second, until ResetJumpCount.
bool FlipController::TakeJump() {
    if (collisionCheckManager && collisionCheckManager->CanJump()) {
        countJump += 1;
        return true;
    }
    if (Settings().CanDoubleJump() && countJump == 1) {
        countJump = 2;
        return true;
    }
    return false;
}

// With a base of 6, legs straight up and no tilt, the result is (0, 9, 0): 6 along the legs plus
// half the base as lift.
Engine::Vector3 FlipController::VectorForce(float time) const {
    const IFlipSettings& settings = Settings();
    const float curveTime = Map(time, 0.0f, settings.ForceHoldTime(), 0.0f, 1.0f);
    const float base = settings.BaseForce(curveTime);
    Engine::Vector3 dir(0.0f, 1.0f, 0.0f);
    if (kneePoint && footPoint) dir = Engine::Math::Normalize(kneePoint->Position() - footPoint->Position());
    // The tilt turns about world x, not the hips' own axis, so it does not depend on the way the
    // body faces.
    dir = Engine::Math::Normalize(Engine::AngleAxis(settings.AddAngleForce(), Engine::Vector3(1, 0, 0)) * dir);
    Engine::Vector3 force(base * dir.x, base * dir.y + base * 0.5f, base * dir.z);
    // Above 0.95 the force lies within about 18 degrees of the z axis, in either direction. The
    // lift is already included in this test.
    if (std::abs(glm::dot(Engine::Math::Normalize(force), Engine::Vector3(0, 0, 1))) > 0.95f)
        force += Engine::Vector3(0, 1, 0) * settings.BaseUpForceCurve().Evaluate(curveTime);
    return force;
}

bool FlipController::TryFlip(float time) {
    // TakeJump changes the count, so it must be called once per attempt and before anything is
    // applied.
    if (!TakeJump()) return false;
    const IFlipSettings& settings = Settings();
    const Engine::Vector3 force = VectorForce(time);
    const Engine::Vector3 torque = settings.ToruqeVector() * settings.BaseTorqueForce();
    // Only parts in contact get the push; the spin and hips impulses below do not depend on
    // contact.
    for (const auto& part : bodyParts)
        if (part && part->IsCollision()) part->AddForce(force);
    for (const auto& body : torqueRbs)
        if (body) body->AddRelativeTorque(torque * body->Mass(), Engine::ForceMode::Impulse);
    // Multiplying by mass cancels the division an impulse undergoes, so hipsRbForceCeff scales a
    // plain velocity change.
    if (Engine::Rigidbody* hips = hipsRb.Get())
        hips->AddForce(force * hips->Mass() * hipsRbForceCeff, Engine::ForceMode::Impulse);

    ClampHipsSpeed();
    // A new check; with every slot taken the oldest (all clamp alike) starts over.
    auto slot = std::min_element(m_speedChecks.begin(), m_speedChecks.end());
    *slot = kSpeedCheckSeconds;
    return true;
}

int FlipController::RunningSpeedChecks() const {
    return static_cast<int>(std::count_if(m_speedChecks.begin(), m_speedChecks.end(), [](float s) { return s > 0.0f; }));
}

// A check with 0.35 s left and frames of 0.1 s clamps on three frames and ends on the fourth
// without clamping. Several running checks still cause one clamp per frame.
void FlipController::Update() {
    bool clamp = false;
    for (float& left : m_speedChecks) {
        if (left <= 0.0f) continue;
        left -= Engine::Time::deltaTime;
        if (left > 0.0f) clamp = true;
        else left = 0.0f;
    }
    if (clamp) ClampHipsSpeed();
}

// Keeps the direction and shortens the length: with a limit of 10, (0, 12, 16) becomes (0, 6, 8).
void FlipController::ClampHipsSpeed() {
    Engine::Rigidbody* hips = hipsRb.Get();
    if (!hips) return;
    const float max = Settings().MaxVelocityMagnitude();
    const Engine::Vector3 v = hips->Velocity();
    if (glm::length(v) >= max) hips->SetVelocity(Engine::Math::Normalize(v) * max);
}

bool FlipController::TryUseMagnet() {
    const IFlipSettings& settings = Settings();
    if (settings.LandingOnLeg() && collisionCheckManager && collisionCheckManager->OnlyCanJumpCollision()) return false;
    Engine::Rigidbody* hips = hipsRb.Get();
    if (!hips) return false;
    const float angle = Engine::Angle(hips->GetTransform()->LocalRotation(), Engine::Euler(settings.MagnetHipsLocalRotation()));
    // Within 5 degrees the pose counts as reached, and the caller learns it from the false.
    if (angle < 5.0f) return false;
    // The torque grows with the remaining angle: 90 degrees gives half of MagnetTorque per unit of
    // mass. The axis is fixed, so the angle sets only the strength.
    hips->AddRelativeTorque(Engine::Vector3(1, 0, 0) * settings.MagnetTorque() * hips->Mass() * (angle / 180.0f),
                            Engine::ForceMode::Force);
    return true;
}

// Does no permission check of its own. With an acceleration time of 2, an air time of 0.5 reads
// the curve at 0.25, and past 2 it stays at the curve's value for 1.
void FlipController::TryAirFlip(float time) {
    const IFlipSettings& settings = Settings();
    const float t = Map(time, 0.0f, settings.TorqueAccelerationTime(), 0.0f, 1.0f);
    const float k = settings.AirTorqueCurve().Evaluate(t);
    for (const auto& body : torqueRbs)
        if (body) body->AddRelativeTorque(settings.AirTorqueVector() * k * body->Mass(), Engine::ForceMode::Force);
}

}  // namespace Game::Character
