/*
 * Keeps the ragdoll's torso balanced, either by a torque towards its starting up direction or by a
 * joint to a kinematic stabilizer body. Start records that direction and builds the stabilizer;
 * BalanceStep then slows the torso's spin and applies the current mode. SetBalanceMode may switch
 * modes at any time, since the stabilizer is built whatever the mode. Until Start has found a
 * torso, BalanceStep does nothing.
 */
#include "game/character/PhysicsModule.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/di/Container.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "game/character/ActiveRagdoll.h"

namespace ActiveRagdoll {

RAGFLIP_ENUM(BALANCE_MODE, {"UPRIGHT_TORQUE", BALANCE_MODE::UPRIGHT_TORQUE},
             {"MANUAL_TORQUE", BALANCE_MODE::MANUAL_TORQUE}, {"STABILIZER_JOINT", BALANCE_MODE::STABILIZER_JOINT},
             {"NONE", BALANCE_MODE::NONE});

// The mode is registered as balanceMode, without the member's leading underscore.
RAGFLIP_COMPONENT(PhysicsModule, "ActiveRagdoll.PhysicsModule")
    .Field("playerSettings", &PhysicsModule::playerSettings)
    .Field("balanceMode", &PhysicsModule::_balanceMode)
    .Field("canResetVelocities", &PhysicsModule::canResetVelocities)
    .Field("collisionCheckManager", &PhysicsModule::collisionCheckManager);

namespace {
const Game::Character::PlayerSettings& Defaults() {
    static const Game::Character::PlayerSettings defaults;
    return defaults;
}
}  // namespace

// Always gives a usable object, so callers need no null check; the default one is shared by all
// modules.
const Game::Character::PlayerSettings& PhysicsModule::Settings() const {
    return playerSettings ? *playerSettings : Defaults();
}

// Settings assigned beforehand win over the container's.
void PhysicsModule::Inject(Engine::DI::Container& container) {
    if (!playerSettings)
        if (auto settings = container.TryResolve<Game::Character::PlayerSettings>()) playerSettings = std::move(settings);
}

void PhysicsModule::Start() {
    ActiveRagdoll* rig = Rig();
    Engine::Rigidbody* torso = rig ? rig->PhysicalTorso() : nullptr;
    if (!torso) return;
    // The reference is the torso's own up at the start, not world up, so a rig that starts leaning
    // is balanced towards that lean.
    startUp = torso->Rotation() * Engine::Vector3(0, 1, 0);
    UpdateTargetRotation();
    CreateStabilizer();
    m_started = true;
    // Comes after CreateStabilizer, because the drive can only be set on an existing joint.
    StartBalance();
}

// The stabilizer becomes a sibling of the torso, or a root object when the torso has no parent.
void PhysicsModule::CreateStabilizer() {
    Engine::Transform* torso = Rig()->PhysicalTorso()->GetTransform();
    Engine::Transform* parent = torso->Parent();
    Engine::GameObject* go =
        parent ? Engine::GameObject::Create("Stabilizer", parent->GetGameObject()) : Engine::GameObject::Create("Stabilizer");
    // Takes the torso's pose before the joint is made, since a joint measures rotation from the
    // pose it started in.
    go->GetTransform()->SetPositionAndRotation(torso->Position(), torso->Rotation());
    auto* body = go->AddComponent<Engine::Rigidbody>();
    // Kinematic, so the joint pulls the torso towards the stabilizer and never the reverse.
    body->SetIsKinematic(true);
    auto* joint = go->AddComponent<Engine::ConfigurableJoint>();
    joint->SetConnectedBody(Rig()->PhysicalTorso());
    _stabilizerGameobject = go;
    _stabilizerRigidbody = body;
    _stabilizerJoint = joint;
}

void PhysicsModule::UpdateTargetRotation() {
    // A zero direction gives no heading to look along, so it yields the identity rotation (w comes
    // first).
    const float length = glm::length(TargetDirection);
    _targetRotation = length > 0.0f ? Engine::LookRotation(TargetDirection, Engine::Vector3(0, 1, 0))
                                    : Engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
}

void PhysicsModule::StartBalance() {
    if (_balanceMode == BALANCE_MODE::STABILIZER_JOINT) SetStabilizerJointDrive(Settings().StabilizerJointDrive());
}

void PhysicsModule::StopBalance() {
    if (_balanceMode == BALANCE_MODE::STABILIZER_JOINT) SetStabilizerJointDrive(JointDriveConfig::ZERO);
}

// StopBalance and StartBalance both read _balanceMode, so the old mode must be stopped before the
// assignment. Otherwise leaving STABILIZER_JOINT would keep its spring pulling.
void PhysicsModule::SetBalanceMode(BALANCE_MODE mode) {
    if (mode == _balanceMode) return;
    StopBalance();
    _balanceMode = mode;
    StartBalance();
}

// Reading the X drive is enough, because SetStabilizerJointDrive writes the same values to both
// angular drives.
JointDriveConfig PhysicsModule::StabilizerJointDrive() const {
    const Engine::ConfigurableJoint* joint = _stabilizerJoint.Get();
    return joint ? JointDriveConfig::FromDrive(joint->AngularXDrive()) : JointDriveConfig::ZERO;
}

void PhysicsModule::SetStabilizerJointDrive(const JointDriveConfig& drive) {
    Engine::ConfigurableJoint* joint = _stabilizerJoint.Get();
    if (!joint) return;
    joint->SetAngularXDrive(drive.ToDrive());
    joint->SetAngularYZDrive(drive.ToDrive());
}

void PhysicsModule::EnableStabilizer(bool enable) {
    if (Engine::GameObject* go = _stabilizerGameobject.Get()) go->SetActive(enable);
}

// With a drag of 0.1, a spin of 4 loses 1.6 and keeps 2.4, while a spin of 10 or more stops in one
// step.
void PhysicsModule::ApplyTorsoAngularDrag(Engine::Rigidbody& torso) {
    const Engine::Vector3 w = torso.AngularVelocity();
    const float speed = glm::length(w);
    // Also guards the division by speed below.
    if (speed <= 0.0f) return;
    // Quadratic, per step; never more than the spin itself, so a fast spin
    // stops rather than turning round.
    const float loss = std::min(speed, speed * speed * Settings().CustomTorsoAngularDrag());
    torso.SetAngularVelocity(w - (w / speed) * loss);
}

void PhysicsModule::UprightTorque(Engine::Rigidbody& torso) {
    const Engine::Vector3 up = torso.Rotation() * Engine::Vector3(0, 1, 0);
    // Tilt is a share of a half turn: 18 degrees is 0.1, and the 0.01 threshold is 1.8 degrees.
    const float tilt = Engine::Angle(up, startUp) / 180.0f;
    if (tilt >= 0.01f) {
        const float k = Settings().UpRightTorqueCurve().Evaluate(tilt);
        // The vector part of this quaternion is the turning axis times the sine of half the angle,
        // so the torque grows with tilt through both this and the curve.
        const Engine::Quaternion q = glm::normalize(Engine::FromToRotation(up, startUp));
        // The spring alone swings the standing body through upright and back;
        // the damping takes out the tipping spin (not the turn about up).
        Engine::Vector3 spin = torso.AngularVelocity();
        // Removes the part of the spin along startUp: with startUp (0, 1, 0), a spin of (1, 3, 0)
        // leaves (1, 0, 0) to be damped.
        spin -= startUp * glm::dot(spin, startUp);
        torso.AddTorque((Engine::Vector3(q.x, q.y, q.z) * k * Settings().UpRightTorque() - spin * Settings().UpRightDamping()) *
                        torso.Mass());
    } else if (canResetVelocities && collisionCheckManager && collisionCheckManager->CanJump()) {
        // Close to upright no torque is applied; the rig's remaining motion is cleared instead, if
        // the flag and CanJump() permit.
        Rig()->ResetVelocities();
    }
}

// Refreshes the target first, so a changed TargetDirection counts in the same step. The drag
// applies in every mode, NONE included.
void PhysicsModule::BalanceStep() {
    if (!m_started) return;
    Engine::Rigidbody* torso = Rig() ? Rig()->PhysicalTorso() : nullptr;
    if (!torso) return;
    UpdateTargetRotation();
    ApplyTorsoAngularDrag(*torso);
    switch (_balanceMode) {
        case BALANCE_MODE::STABILIZER_JOINT:
            if (Engine::Rigidbody* stabilizer = _stabilizerRigidbody.Get()) {
                // Following the torso's position while holding the wanted rotation leaves the
                // joint an angle to correct, not a distance.
                stabilizer->MovePosition(torso->Position());
                stabilizer->MoveRotation(_targetRotation);
            }
            break;
        case BALANCE_MODE::UPRIGHT_TORQUE: UprightTorque(*torso); break;
        case BALANCE_MODE::MANUAL_TORQUE:
        case BALANCE_MODE::NONE: break;
    }
}

}  // namespace ActiveRagdoll
