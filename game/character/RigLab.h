#pragma once

#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/FrameLoop.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"

namespace Engine {
class RunReport;
class Rigidbody;
}  // namespace Engine

namespace ActiveRagdoll {
class ActiveRagdoll;
class AnimationModule;
class PhysicsModule;
}  // namespace ActiveRagdoll

namespace Game::Character {

class CollisionCheckManager;
class FlipController;

// The rig lab's fixed script, run step by step on the hero it names: stand
// 10 s on the stabiliser, crouch and compare the joints with the animated
// pose, jump from standing at three charges (hips turned by the magnet
// first), a jump with the air flip held, and a recovery from a 30 degree tilt
// on the upright torque. Its figures go to the run report under "rig"; then
// it ends the run.
class RigLab final : public Engine::Component {
public:
    std::string TypeName() const override { return "Game.Character.RigLab"; }

    Engine::Ref<Engine::GameObject> hero;

    bool Done() const { return m_phase == Phase::Done; }
    const nlohmann::json& Figures() const { return m_figures; }

    void Inject(Engine::DI::Container& container) override;

protected:
    void Start() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    enum class Phase { Stand, Crouch, JumpSettle, JumpCharge, JumpFlight, JumpLanded, Recovery, Done };
    struct Jump {
        float charge;
        bool airFlip;
    };
    struct BodyStart {
        Engine::Rigidbody* body;
        Engine::Vector3 position;
        Engine::Quaternion rotation;
    };

    void Enter(Phase phase);
    void ResetToStanding(float tiltDegrees = 0.0f);
    float ChestTilt() const;
    float PoseError() const;
    void Finish();

    std::shared_ptr<Engine::RunReport> m_report;
    ActiveRagdoll::ActiveRagdoll* m_rig = nullptr;
    ActiveRagdoll::AnimationModule* m_animation = nullptr;
    ActiveRagdoll::PhysicsModule* m_balance = nullptr;
    FlipController* m_flip = nullptr;
    CollisionCheckManager* m_checks = nullptr;
    Engine::Rigidbody* m_chest = nullptr;
    std::vector<BodyStart> m_starts;

    Phase m_phase = Phase::Stand;
    int m_step = 0;  // steps since the phase began
    std::vector<Jump> m_jumps;
    size_t m_jump = 0;
    float m_standTilt = 0.0f;
    double m_poseErrorSum = 0.0;
    int m_poseErrorCount = 0;
    float m_hipsStartY = 0.0f;
    float m_hipsStartZ = 0.0f;
    float m_apex = 0.0f;
    float m_flipDeg = 0.0f;
    float m_forward = 0.0f;
    float m_landingTilt = 0.0f;
    bool m_landed = false;
    bool m_airborne = false;
    bool m_openedOut = false;
    bool m_onFeet = false;
    float m_recoveredAt = -1.0f;
    nlohmann::json m_figures = nlohmann::json::object();

    // Cost of each fixed step, from the first fixed-update hook to the last contact callback.
    Engine::FrameLoop* m_loop = nullptr;
    Engine::HookHandle m_beforeStep, m_afterStep;
    double m_stepStart = 0.0;
    std::vector<float> m_stepMicros;
};

}  // namespace Game::Character
