/*
 * Keeps a simulated set of rigid bodies and an animated skeleton together. Awake pairs each joint
 * with the animated node of the same name, gathers the bodies, applies the solver settings and has
 * the body parts capture their drives; Start then zeroes all velocities. After that PhysicsStep
 * moves the animated copy onto the physical torso and caps speeds. EnablePhysic and
 * ResetTorsoRotation both write the torso's kinematic flag, so the later write wins. The bone,
 * joint and body lists are built only when empty, so lists filled beforehand are kept.
 */
#include "game/character/ActiveRagdoll.h"

#include "engine/anim/Animator.h"
#include "engine/core/Tween.h"
#include "engine/di/Container.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"

namespace ActiveRagdoll {

RAGFLIP_COMPONENT(ActiveRagdoll, "ActiveRagdoll.ActiveRagdoll")
    .Field("playerSettings", &ActiveRagdoll::playerSettings)
    .Field("animatedTorso", &ActiveRagdoll::_animatedTorso)
    .Field("physicalTorso", &ActiveRagdoll::_physicalTorso)
    .Field("bodyParts", &ActiveRagdoll::_bodyParts)
    .Field("animatedAnimator", &ActiveRagdoll::_animatedAnimator)
    .Field("physicalAnimator", &ActiveRagdoll::_physicalAnimator)
    .Field("syncTorsoPositions", &ActiveRagdoll::SyncTorsoPositions)
    .Field("syncTorsoRotations", &ActiveRagdoll::SyncTorsoRotations);

namespace {

// A function-local static, built on first use, so the reference that Settings() hands out stays
// valid after the call.
const Game::Character::PlayerSettings& Defaults() {
    static const Game::Character::PlayerSettings defaults;
    return defaults;
}

// Every component of type T at or under `root`, in hierarchy order.
template <typename T>
void Collect(Engine::Transform* root, std::vector<Engine::Ref<T>>& out) {
    // A null root adds nothing, which lets Awake pass a missing torso and end up with empty lists.
    if (!root) return;
    for (T* found : root->GetGameObject()->GetComponents<T>()) out.emplace_back(found);
    for (int i = 0; i < root->ChildCount(); ++i) Collect(root->GetChild(i), out);
}

void CollectNodes(Engine::Transform* root, std::vector<Engine::Transform*>& out) {
    if (!root) return;
    out.push_back(root);
    for (int i = 0; i < root->ChildCount(); ++i) CollectNodes(root->GetChild(i), out);
}

}  // namespace

const Game::Character::PlayerSettings& ActiveRagdoll::Settings() const {
    return playerSettings ? *playerSettings : Defaults();
}

void ActiveRagdoll::Inject(Engine::DI::Container& container) {
    if (!playerSettings)
        if (auto settings = container.TryResolve<Game::Character::PlayerSettings>()) playerSettings = std::move(settings);
}

void ActiveRagdoll::Awake() {
    // The counter is shared by all rigs, so ids run from 0 in the order the rigs wake.
    m_id = _ID_COUNT++;
    Engine::Rigidbody* torso = _physicalTorso.Get();
    Engine::Transform* torsoNode = torso ? torso->GetTransform() : nullptr;
    // Taken before this class moves the torso, as the pose ResetTorsoRotation returns to; without
    // a torso it stays the identity.
    if (torsoNode) startTorsoRotation = torsoNode->LocalRotation();

    // The pairing walks the same hierarchy in the same order as the Joints list below, which is
    // what makes AnimatedBones[i] belong to Joints[i]. A Joints list filled beforehand has to
    // follow that order too.
    if (AnimatedBones.empty()) {
        std::vector<Engine::Ref<Engine::ConfigurableJoint>> joints;
        Collect(torsoNode, joints);
        std::vector<Engine::Transform*> nodes;
        CollectNodes(_animatedTorso.Get(), nodes);
        // Sized up front with empty refs, so a joint without a namesake keeps its slot and the
        // later indices do not shift.
        AnimatedBones.assign(joints.size(), Engine::Ref<Engine::Transform>());
        for (Engine::Transform* node : nodes) {
            const std::string& name = node->GetGameObject()->Name();
            for (size_t i = 0; i < joints.size(); ++i)
                if (joints[i] && joints[i]->GetGameObject()->Name() == name) {
                    // The first node of a name wins. The break runs even when the slot is taken,
                    // so a second node of that name is dropped instead of going to a later joint.
                    if (!AnimatedBones[i]) AnimatedBones[i] = node;
                    break;
                }
        }
    }
    if (Joints.empty()) Collect(torsoNode, Joints);
    if (Rigidbodies.empty()) Collect(torsoNode, Rigidbodies);

    const Game::Character::PlayerSettings& settings = Settings();
    for (const auto& body : Rigidbodies) {
        if (!body) continue;
        body->SetSolverIterations(settings.SolverIterations());
        body->SetSolverVelocityIterations(settings.VelocitySolverIterations());
        body->SetMaxAngularVelocity(settings.MaxAngularVelocity());
        body->SetMaxDepenetrationVelocity(settings.MaxDepenetrationVelocity());
    }
    // Has to come before any strength scaling: until Init has captured the drives,
    // SetStrengthScale has nothing to scale and changes no joint.
    for (BodyPart& part : _bodyParts) part.Init();
}

void ActiveRagdoll::Start() { ResetVelocities(); }

BodyPart* ActiveRagdoll::GetBodyPart(std::string_view name) {
    for (BodyPart& part : _bodyParts)
        if (part.bodyPartName == name) return &part;
    return nullptr;
}

void ActiveRagdoll::SetStrengthScaleForAllBodyParts(float scale) {
    for (BodyPart& part : _bodyParts) part.SetStrengthScale(scale);
}

void ActiveRagdoll::ResetVelocities() {
    for (const auto& body : Rigidbodies) {
        if (!body) continue;
        body->SetVelocity(Engine::Vector3(0.0f));
        body->SetAngularVelocity(Engine::Vector3(0.0f));
    }
}

void ActiveRagdoll::Push(const Engine::Vector3& pushForce, Engine::ForceMode forceMode) {
    Engine::Rigidbody* torso = _physicalTorso.Get();
    if (!torso) return;
    // Lifted before the force is added so that no frozen axis swallows part of the push. They stay
    // lifted, since nothing in this class sets them again.
    torso->SetConstraints(Engine::RigidbodyConstraints::None);
    torso->AddForce(pushForce, forceMode);
}

void ActiveRagdoll::EnablePhysic(bool enable) {
    if (Engine::Rigidbody* torso = _physicalTorso.Get()) torso->SetIsKinematic(!enable);
}

void ActiveRagdoll::ResetTorsoRotation() {
    Engine::Rigidbody* torso = _physicalTorso.Get();
    if (!torso) return;
    // Kinematic, so that joints and gravity do not fight the tween. The completion callback makes
    // the torso dynamic again, whatever EnablePhysic set in the meantime.
    torso->SetIsKinematic(true);
    // The callbacks run after this method has returned, so they hold Refs and test them before
    // each use.
    Engine::Ref<Engine::Transform> node(torso->GetTransform());
    Engine::Ref<ActiveRagdoll> self(this);
    Engine::Tweens()
        .ToEuler([node] { return node ? node->LocalRotation() : Engine::Quaternion(1, 0, 0, 0); },
                 [node](Engine::Quaternion q) {
                     if (node) node->SetLocalRotation(q);
                 },
                 Engine::Math::EulerAngles(startTorsoRotation), 0.25f)
        .SetTarget(this)
        .OnComplete([self] {
            if (!self) return;
            // Speeds the limbs gained during the turn are cleared before the torso is released, so
            // they cannot jerk it as it comes free.
            self->ResetVelocities();
            if (Engine::Rigidbody* body = self->_physicalTorso.Get()) body->SetIsKinematic(false);
        });
}

void ActiveRagdoll::PhysicsStep() {
    Engine::Rigidbody* torso = _physicalTorso.Get();
    Engine::Animator* animator = _animatedAnimator.Get();
    Engine::Transform* animatedTorso = _animatedTorso.Get();
    if (torso && animator && animatedTorso) {
        Engine::Transform* root = animator->GetTransform();
        const Engine::Transform* physical = torso->GetTransform();
        // Moves the root by its own offset from the animated torso, so that the torso, not the
        // root, lands on the physical one. With the physical torso at height 5, the root at 0 and
        // the animated torso at 1, the root goes to 4 and its torso to 5.
        if (SyncTorsoPositions)
            root->SetPosition(physical->Position() + (root->Position() - animatedTorso->Position()));
        if (SyncTorsoRotations) root->SetRotation(physical->Rotation());
    }
    const float maxSpeed = Settings().MaxSpeed();
    for (const auto& body : Rigidbodies) {
        // Kinematic bodies are not moved by their velocity, so there is nothing to cap.
        if (!body || body->IsKinematic()) continue;
        const Engine::Vector3 v = body->Velocity();
        // Comparing squares spares a square root on bodies within the limit. With a limit of 10, a
        // velocity of (0, 12, 16) gives 400 against 100 and is cut to (0, 6, 8).
        if (glm::dot(v, v) > maxSpeed * maxSpeed) body->SetVelocity(Engine::Math::ClampMagnitude(v, maxSpeed));
    }
}

}  // namespace ActiveRagdoll
