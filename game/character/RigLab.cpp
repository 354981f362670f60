/*
 * Drives a hero through a fixed script and measures it, as a state machine advanced by one fixed
 * step at a time. Start finds the hero's parts, records the bodies' poses and enters the first
 * phase. From then on FixedUpdate counts steps, samples figures and decides when to move on, while
 * Enter does the one-off actions of the phase that begins. The jump phases repeat for each planned
 * jump before the recovery. Entering the last phase calls Finish, which writes the figures and
 * quits the loop.
 */
#include "game/character/RigLab.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/RunReport.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/World.h"
#include "game/character/ActiveRagdoll.h"
#include "game/character/AnimationModule.h"
#include "game/character/CollisionCheckManager.h"
#include "game/character/FlipController.h"
#include "game/character/PhysicsModule.h"

namespace Game::Character {

RAGFLIP_COMPONENT(RigLab, "Game.Character.RigLab").Field("hero", &RigLab::hero);

namespace {

using ActiveRagdoll::BALANCE_MODE;

constexpr float kDt = 0.02f;
// Rounds to the nearest step: 0.5 s gives 25 and 10 s gives 500. Without the added half, a float
// quotient just under a whole number would lose a step.
constexpr int Steps(float seconds) { return static_cast<int>(seconds / kDt + 0.5f); }
constexpr int kStandSteps = Steps(10.0f);
constexpr int kCrouchSteps = Steps(2.0f);
constexpr int kPoseSettleSteps = Steps(0.5f);
constexpr int kSettleSteps = Steps(1.0f);
constexpr float kMinCrouchSeconds = 0.6f;  // a tap still crouches this long before it leaves the ground
constexpr int kMaxFlightSteps = Steps(3.0f);
constexpr int kAfterLandingSteps = Steps(1.5f);
constexpr int kRecoverySteps = Steps(3.0f);
constexpr float kRecoveryTilt = 30.0f;
constexpr float kRecoveredBelow = 5.0f;
constexpr float kLyingHipsHeight = 0.3f;
constexpr float kOnFeetHipsHeight = 0.6f;  // hips this high at touchdown: landed standing, not sitting
constexpr float kOpenOutDegrees = 250.0f;

double NowMicros() {
    using namespace std::chrono;
    return duration<double, std::micro>(steady_clock::now().time_since_epoch()).count();
}

// Figures rounded to `perUnit` steps of one (10: tenths), so 0.001 reads 0.001, not 0.0010000000949.
double Round(float v, double perUnit) { return std::round(static_cast<double>(v) * perUnit) / perUnit; }

}  // namespace

void RigLab::Inject(Engine::DI::Container& container) { m_report = container.TryResolve<Engine::RunReport>(); }

void RigLab::Start() {
    Engine::GameObject* go = hero.Get();
    if (go) {
        m_rig = go->GetComponent<ActiveRagdoll::ActiveRagdoll>();
        m_animation = go->GetComponent<ActiveRagdoll::AnimationModule>();
        m_balance = go->GetComponent<ActiveRagdoll::PhysicsModule>();
        m_flip = go->GetComponent<FlipController>();
        m_checks = go->GetComponent<CollisionCheckManager>();
    }
    if (!m_rig || !m_animation || !m_balance || !m_flip || !m_checks) {
        Engine::Log::Error("The rig lab needs a hero with ActiveRagdoll, its modules, FlipController and "
                           "CollisionCheckManager");
        // Set directly instead of through Enter, whose Done case runs Finish and so reads the
        // chest, still null here. FixedUpdate then returns at once.
        m_phase = Phase::Done;
        return;
    }
    // These are the poses ResetToStanding goes back to. The bodies are kept as raw pointers, so
    // they must outlive the script.
    for (const auto& body : m_rig->Rigidbodies) {
        if (!body) continue;
        m_starts.push_back({body.Get(), body->GetTransform()->Position(), body->GetTransform()->Rotation()});
        if (body->GetGameObject()->Name() == "Chest") m_chest = body.Get();
    }
    if (!m_chest) m_chest = m_rig->PhysicalTorso();
    m_checks->SetIsActive(true);
    const float hold = m_flip->flipSettings ? m_flip->flipSettings->ForceHoldTime() : 1.0f;
    // With a hold time of 1 s the charges are 0, 0.5 and 1 s, then 0.5 s again with the air flip,
    // to be set beside the second jump.
    m_jumps = {{0.0f, false}, {hold * 0.5f, false}, {hold, false}, {hold * 0.5f, true}};
    m_figures["jumps"] = nlohmann::json::array();

    // Room for at least 2000 samples is taken up front and the hook below drops samples once it is
    // full, so no reallocation lands in a timed step.
    m_stepMicros.reserve(static_cast<size_t>(kStandSteps * 4));
    m_loop = Engine::World::Current() ? &Engine::World::Current()->Loop() : Engine::FrameLoop::Current();
    if (m_loop) {
        m_beforeStep = m_loop->AddHook(Engine::FramePhase::FixedUpdate, [this] { m_stepStart = NowMicros(); }, -1000000);
        m_afterStep = m_loop->AddHook(
            Engine::FramePhase::PhysicsCallbacks,
            [this] {
                if (m_stepMicros.size() < m_stepMicros.capacity())
                    m_stepMicros.push_back(static_cast<float>(NowMicros() - m_stepStart));
            },
            1000000);
    }
    Enter(Phase::Stand);
}

// The hooks capture this, so they have to go before the lab does. A null loop means none were
// added.
void RigLab::OnDestroy() {
    if (m_loop) {
        m_loop->RemoveHook(m_beforeStep);
        m_loop->RemoveHook(m_afterStep);
    }
    m_loop = nullptr;
}

// Puts each recorded body back in its starting pose and stops it, so that a jump or the recovery
// inherits no motion from what came before. The tilt turns positions as well as rotations, which
// keeps the bodies' poses relative to one another. At 30 degrees a body 1 m above the world
// origin, the pivot, moves to 0.87 m up and 0.5 m along z.
void RigLab::ResetToStanding(float tiltDegrees) {
    // Tilted about the feet (world x), so a recovery starts from a lean, not a fall.
    const Engine::Quaternion tilt = Engine::AngleAxis(tiltDegrees, Engine::Vector3(1, 0, 0));
    for (const BodyStart& s : m_starts) {
        s.body->GetTransform()->SetPositionAndRotation(tilt * s.position, tilt * s.rotation);
        s.body->SetVelocity(Engine::Vector3(0.0f));
        s.body->SetAngularVelocity(Engine::Vector3(0.0f));
    }
}

// Angle between the chest's own up axis and the world's, from 0 upright to 180 upside down; a turn
// about the vertical does not change it.
float RigLab::ChestTilt() const {
    const Engine::Vector3 up = m_chest->Rotation() * Engine::Vector3(0, 1, 0);
    return Engine::Angle(up, Engine::Vector3(0, 1, 0));
}

// Mean angle between each joint's local rotation and that of the animated bone at the same index,
// so the two lists must run in the same order. Pairs with a missing side count in neither sum nor
// number, and with no pairs the result is 0.
float RigLab::PoseError() const {
    double sum = 0.0;
    int count = 0;
    for (size_t i = 0; i < m_rig->Joints.size() && i < m_rig->AnimatedBones.size(); ++i) {
        const auto& joint = m_rig->Joints[i];
        const auto& bone = m_rig->AnimatedBones[i];
        if (!joint || !bone) continue;
        sum += Engine::Angle(joint->GetTransform()->LocalRotation(), bone->LocalRotation());
        ++count;
    }
    return count ? static_cast<float>(sum / count) : 0.0f;
}

// The step count goes to zero first, so callers must take what they need from m_step before the
// call. FixedUpdate raises it before looking, so a phase's first step is number 1.
void RigLab::Enter(Phase phase) {
    m_phase = phase;
    m_step = 0;
    switch (phase) {
        case Phase::Stand:
            m_balance->SetBalanceMode(BALANCE_MODE::STABILIZER_JOINT);
            m_animation->PlayIdle();
            break;
        case Phase::Crouch: m_animation->PlaySitAnimation(true); break;
        case Phase::JumpSettle:
            ResetToStanding();
            m_balance->SetBalanceMode(BALANCE_MODE::STABILIZER_JOINT);
            m_animation->PlayIdle();
            break;
        case Phase::JumpCharge: m_animation->PlaySitAnimation(true); break;
        case Phase::JumpFlight: {
            const Jump& jump = m_jumps[m_jump];
            m_balance->SetBalanceMode(BALANCE_MODE::NONE);
            m_animation->PlayRotateAnimation();
            Engine::Rigidbody* hips = m_rig->PhysicalTorso();
            m_hipsStartY = hips->Position().y;
            m_hipsStartZ = hips->Position().z;
            m_apex = 0.0f;
            m_flipDeg = 0.0f;
            m_forward = 0.0f;
            m_landed = false;
            m_landingTilt = 0.0f;
            m_openedOut = false;
            m_onFeet = false;
            m_flip->ResetJumpCount();
            const bool jumped = m_flip->TryFlip(jump.charge);
            m_checks->ResetCanJump();
            m_airborne = false;
            if (!jumped) Engine::Log::Warning("Rig lab: the jump at charge {:.2f} s was refused", jump.charge);
            else Engine::Log::Info("Rig lab: jump at charge {:.2f} s at {:.2f} s", jump.charge, Engine::Time::time);
            break;
        }
        case Phase::JumpLanded:
            Engine::Log::Info("Rig lab: down at {:.2f} s", Engine::Time::time);
            m_animation->PlayLandingLegAnimation();
            m_balance->SetBalanceMode(BALANCE_MODE::UPRIGHT_TORQUE);
            break;
        case Phase::Recovery:
            ResetToStanding(kRecoveryTilt);
            m_animation->PlayIdle();
            m_balance->SetBalanceMode(BALANCE_MODE::UPRIGHT_TORQUE);
            // -1 stands for not recovered, and reaches the report if the tilt never drops below
            // the limit.
            m_recoveredAt = -1.0f;
            break;
        case Phase::Done: Finish(); break;
    }
}

void RigLab::FixedUpdate() {
    if (m_phase == Phase::Done) return;
    ++m_step;
    switch (m_phase) {
        case Phase::Stand:
            // The first half second lets the rig settle from its authored pose.
            if (m_step > kPoseSettleSteps) m_standTilt = std::max(m_standTilt, ChestTilt());
            if (m_step >= kStandSteps) Enter(Phase::Crouch);
            break;
        case Phase::Crouch:
            // Leaves out the move into the crouch: the mean covers steps 26 to 100.
            if (m_step > kPoseSettleSteps) {
                m_poseErrorSum += PoseError();
                ++m_poseErrorCount;
            }
            if (m_step >= kCrouchSteps) Enter(Phase::JumpSettle);
            break;
        case Phase::JumpSettle:
            if (m_step >= kSettleSteps) Enter(Phase::JumpCharge);
            break;
        case Phase::JumpCharge: {
            m_flip->TryUseMagnet();
            // Only the crouch is stretched, not the charge: a charge of 0 crouches for 30 steps
            // and still calls TryFlip with 0.
            const float crouch = std::max(m_jumps[m_jump].charge, kMinCrouchSeconds);
            if (m_step >= Steps(crouch)) Enter(Phase::JumpFlight);
            break;
        }
        case Phase::JumpFlight: {
            const Jump& jump = m_jumps[m_jump];
            Engine::Rigidbody* hips = m_rig->PhysicalTorso();
            // Seconds since take-off: step 25 gives 0.5. The turn below adds up by the same step,
            // so a chest spinning at -10 rad/s about x adds 0.2 rad, about 11.5 degrees.
            const float air = m_step * kDt;
            m_apex = std::max(m_apex, hips->Position().y - m_hipsStartY);
            // Backflips turn about -X: count that way round.
            m_flipDeg += -m_chest->AngularVelocity().x * kDt * Engine::Math::Rad2Deg;
            const float airStart = m_flip->flipSettings ? m_flip->flipSettings->StartTimeForUseAirTorque() : 1.0f;
            if (jump.airFlip && air >= airStart && m_apex > 0.2f) m_flip->TryAirFlip(air - airStart);
            const float threshold = m_flip->flipSettings ? m_flip->flipSettings->AirTimeThreshold() : 0.1f;
            // Opens out for the landing once the flip is nearly round and the body falls.
            if (!m_openedOut && m_flipDeg >= kOpenOutDegrees && hips->Velocity().y < 0.0f) {
                m_openedOut = true;
                m_animation->PlayLandingLegAnimation();
            }
            // Down on the feet again, or on the back (the hips low).
            if (!m_checks->IsCollision()) m_airborne = true;
            const bool down = m_checks->CanJump() || hips->Position().y < kLyingHipsHeight;
            // A touchdown counts only after a step without contact and past the threshold, so the
            // contact of the take-off cannot end the flight. The limit of 150 steps ends it
            // regardless.
            if ((m_airborne && air > threshold && down) || m_step >= kMaxFlightSteps) {
                m_forward = hips->Position().z - m_hipsStartZ;
                m_landingTilt = ChestTilt();
                m_onFeet = m_checks->CanJump() && hips->Position().y > kOnFeetHipsHeight;
                // Reaching the limit counts as not landed, even if the hero comes down on that
                // very step. It has to be worked out before Enter clears m_step.
                m_landed = m_step < kMaxFlightSteps;
                Enter(Phase::JumpLanded);
            }
            break;
        }
        case Phase::JumpLanded:
            if (m_step >= kAfterLandingSteps) {
                const Jump& jump = m_jumps[m_jump];
                nlohmann::json entry = {{"charge", jump.charge},
                                        {"apex_m", Round(m_apex, 1000)},
                                        {"forward_m", Round(m_forward, 1000)},
                                        {"flip_deg", Round(m_flipDeg, 10)},
                                        {"landing_tilt_deg", Round(m_landingTilt, 10)},
                                        {"tilt_after_landing_deg", Round(ChestTilt(), 10)},
                                        {"on_feet", m_onFeet}};
                if (jump.airFlip) entry["air_flip"] = true;
                if (!m_landed) entry["landed"] = false;
                m_figures["jumps"].push_back(std::move(entry));
                ++m_jump;
                Enter(m_jump < m_jumps.size() ? Phase::JumpSettle : Phase::Recovery);
            }
            break;
        case Phase::Recovery:
            // Keeps the first time under the limit; a later sway past it can show only in the end
            // tilt.
            if (m_recoveredAt < 0.0f && ChestTilt() < kRecoveredBelow) m_recoveredAt = m_step * kDt;
            if (m_step >= kRecoverySteps) Enter(Phase::Done);
            break;
        case Phase::Done: break;
    }
}

void RigLab::Finish() {
    m_figures["stand_max_tilt_deg"] = Round(m_standTilt, 100);
    m_figures["pose_error_deg"] = Round(m_poseErrorCount ? static_cast<float>(m_poseErrorSum / m_poseErrorCount) : 0.0f, 100);
    m_figures["recovery"] = {{"start_tilt_deg", kRecoveryTilt},
                             {"recovered_s", Round(m_recoveredAt, 50)},
                             {"end_tilt_deg", Round(ChestTilt(), 10)}};
    std::vector<float> costs = m_stepMicros;
    float median = 0.0f;
    if (!costs.empty()) {
        // A median, so a few slow steps hardly move it. nth_element reorders its input, hence the
        // copy; an even count takes the upper middle value, index 2 of 4.
        std::nth_element(costs.begin(), costs.begin() + static_cast<long>(costs.size() / 2), costs.end());
        median = costs[costs.size() / 2];
    }
    m_figures["step_us"] = Round(median, 10);
    Engine::Log::Info("Rig lab: {}", m_figures.dump());
    if (m_report) m_report->Set("rig", m_figures);
    if (m_loop) m_loop->Quit();
}

}  // namespace Game::Character
