#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Math.h"
#include "engine/physics/Joints.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "game/character/CollisionCheckManager.h"
#include "game/character/JointDriveConfig.h"
#include "game/character/PlayerSettings.h"
#include "game/character/RagdollModule.h"

namespace ActiveRagdoll {

enum class BALANCE_MODE : int32_t { UPRIGHT_TORQUE = 0, MANUAL_TORQUE = 1, STABILIZER_JOINT = 2, NONE = 3 };

// Keeps the hero upright, in one of four modes:
//   STABILIZER_JOINT  a kinematic "Stabilizer" body follows the torso and its
//                     joint's angular drives pull the torso to the target rotation;
//   UPRIGHT_TORQUE    a torque by the torso's tilt (PlayerSettings' curve), and
//                     within 1.8 degrees of upright on ready feet the whole body
//                     is held still (unless canResetVelocities is off);
//   MANUAL_TORQUE, NONE  nothing.
// In every mode the torso's spin meets a quadratic drag.
class PhysicsModule final : public Module {
public:
    std::string TypeName() const override { return "ActiveRagdoll.PhysicsModule"; }

    std::shared_ptr<const Game::Character::PlayerSettings> playerSettings;
    BALANCE_MODE _balanceMode = BALANCE_MODE::STABILIZER_JOINT;
    Engine::Ref<Engine::GameObject> _stabilizerGameobject;
    Engine::Ref<Engine::Rigidbody> _stabilizerRigidbody;
    Engine::Ref<Engine::ConfigurableJoint> _stabilizerJoint;
    bool canResetVelocities = true;
    Engine::Ref<Game::Character::CollisionCheckManager> collisionCheckManager;
    Engine::Vector3 TargetDirection{0.0f};
    Engine::Quaternion _targetRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Engine::Vector3 startUp{0.0f, 1.0f, 0.0f};

    BALANCE_MODE BalanceMode() const { return _balanceMode; }
    void SetBalanceMode(BALANCE_MODE mode);
    void StartBalance();
    void StopBalance();
    void SetCanResetVelocities(bool canReset) { canResetVelocities = canReset; }
    void SetCollisionCheckManager(Game::Character::CollisionCheckManager* manager) { collisionCheckManager = manager; }
    // The stabiliser joint's angular drive (both axes).
    JointDriveConfig StabilizerJointDrive() const;
    void SetStabilizerJointDrive(const JointDriveConfig& drive);
    // Shows or hides the stabiliser object (a hidden one holds nothing).
    void EnableStabilizer(bool enable);
    void ManualTorqueInput(const Engine::Vector3&) {}

    const Game::Character::PlayerSettings& Settings() const;
    // One step of balance (also run by FixedUpdate).
    void BalanceStep();

    void Inject(Engine::DI::Container& container) override;

protected:
    void Start() override;
    void FixedUpdate() override { BalanceStep(); }

private:
    void UpdateTargetRotation();
    void CreateStabilizer();
    void ApplyTorsoAngularDrag(Engine::Rigidbody& torso);
    void UprightTorque(Engine::Rigidbody& torso);
    bool m_started = false;
};

}  // namespace ActiveRagdoll
