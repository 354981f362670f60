/*
 * Drives one Bullet rigid body from a scene object, and acts as that body's motion state so that
 * poses flow both ways. Settings are stored in members first and reach Bullet through the Apply
 * methods, at once if the body is in a world, otherwise when Rebuild runs. Changes to the
 * structure mark the body dirty, and Ready flushes the world before a call relies on the body.
 * Bullet simulates about the centre of mass on the principal axes of inertia, so BulletPose and
 * TransformPose convert between that frame and the Transform. Rebuild derives the frame from the
 * attached colliders and must run before other code touches the body.
 */
#include "engine/physics/Rigidbody.h"

#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joints.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/scene/GameObject.h"

namespace Engine {

using namespace PhysicsDetail;

namespace {

// Used in log messages only; a component without a game object is shown as "?" so that logging
// cannot fail on null.
std::string PathOf(const Component* c) {
    return c->GetGameObject() ? c->GetGameObject()->Path() : std::string("?");
}

// Bullet damps by (1 - d)^dt per step; drag means v /= (1 + dt drag).
float BulletDamping(float drag) {
    // Solves (1 - d)^dt = 1 / (1 + dt drag) for d. With dt 0.02 and drag 1, keep is 1.02^-50,
    // about 0.37, so d is about 0.63, and one step then divides the velocity by 1.02. A fixed step
    // of zero or less falls back to 0.02 so the exponent stays finite.
    float dt = Time::fixedDeltaTime > 0.0f ? Time::fixedDeltaTime : 0.02f;
    if (drag <= 0.0f) return 0.0f;
    float keep = std::pow(1.0f + dt * drag, -1.0f / dt);
    return std::clamp(1.0f - keep, 0.0f, 1.0f);
}

// The matrix a b^T, written column first because glm indexes by column. Rebuild needs it for the
// parallel axis term.
glm::mat3 Outer(const Vector3& a, const Vector3& b) {
    glm::mat3 m(0.0f);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) m[c][r] = a[r] * b[c];
    return m;
}

}  // namespace

// The empty shape stands in while no collider is attached, because a Bullet body needs a shape in
// the world.
Rigidbody::Rigidbody() : m_empty(std::make_unique<btEmptyShape>()) {}

Rigidbody::~Rigidbody() {
    if (m_world) PhysicsRegistration::RemoveBody(*m_world, this);
}

// Joins the world that is current at this moment. Without one m_world is not set here, so Ready
// has no body to offer and the setters only store their values.
void Rigidbody::OnEnable() {
    if (PhysicsWorld* world = PhysicsWorld::Current()) PhysicsRegistration::AddBody(*world, this);
    else Log::Warning("Rigidbody on '{}' enabled without a physics world; it stays inert", PathOf(this));
}

void Rigidbody::OnDisable() {
    if (m_world) PhysicsRegistration::RemoveBody(*m_world, this);
}

// The gate for nearly every access to m_body. A pending structure change is flushed first, so a
// caller sees the mass, centre and shape that belong to the current colliders. False means m_body
// must not be used.
bool Rigidbody::Ready() const {
    if (m_world && m_structureDirty) m_world->Flush();
    return m_body && m_inWorld;
}

// ---- settings -------------------------------------------------------------

void Rigidbody::SetMass(float mass) {
    // Written as a negated comparison so that NaN is refused too. A zero would break the division
    // by m_mass at the next change.
    if (!(mass > 0.0f) || !std::isfinite(mass)) {
        Log::Error("Rigidbody on '{}': mass must be positive (got {}); keeping {}", PathOf(this), mass, m_mass);
        return;
    }
    if (mass == m_mass) return;
    // Rescale the inertia with the mass; the shape does not change.
    m_inertia *= mass / m_mass;
    m_mass = mass;
    if (Ready()) ApplyMassProperties();
}

void Rigidbody::SetDrag(float drag) {
    // Negative values and NaN both end as 0, since std::max returns its first argument when the
    // comparison is false.
    m_drag = std::max(0.0f, drag);
    if (Ready()) ApplyDamping();
}

void Rigidbody::SetAngularDrag(float drag) {
    m_angularDrag = std::max(0.0f, drag);
    if (Ready()) ApplyDamping();
}

void Rigidbody::SetUseGravity(bool use) {
    m_useGravity = use;
    if (Ready()) ApplyGravityFlag();
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    if (m_isKinematic == kinematic) return;
    // Stored before Ready is asked, because Ready may flush and rebuild the body, and a body that
    // is not ready gets the flag from its next Rebuild.
    m_isKinematic = kinematic;
    if (!Ready()) return;
    // No velocity leaks across the switch: the derived kinematic velocity
    // starts from the current pose, and a body turning dynamic starts at rest.
    m_body->setInterpolationWorldTransform(m_body->getWorldTransform());
    m_body->setLinearVelocity(btVector3(0, 0, 0));
    m_body->setAngularVelocity(btVector3(0, 0, 0));
    m_body->setInterpolationLinearVelocity(btVector3(0, 0, 0));
    m_body->setInterpolationAngularVelocity(btVector3(0, 0, 0));
    m_body->clearForces();
    // A target left from the kinematic phase would otherwise win over the Transform in
    // getWorldTransform.
    m_hasMoveTarget = false;
    // Mass comes before gravity: Bullet turns the gravity acceleration into a force with the mass
    // it holds at that time. Collision detection follows because sweeping is off for kinematic
    // bodies.
    ApplyMassProperties();
    if (!kinematic && m_world) PhysicsRegistration::BodyTurnedDynamic(*m_world, this);
    ApplyGravityFlag();
    ApplyCollisionDetection();
}

void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
    m_constraints = constraints;
    if (Ready()) ApplyFactors();
}

void Rigidbody::SetSolverIterations(int iterations) {
    // The count is used by the joints, so each attached joint is told to take it up again. At
    // least one iteration is kept.
    m_solverIterations = std::max(1, iterations);
    if (m_world)
        for (Joint* joint : m_joints) PhysicsRegistration::JointChanged(*m_world, joint);
}

void Rigidbody::SetSolverVelocityIterations(int iterations) {
    // Unlike the count above, zero is allowed here.
    m_velocityIterations = std::max(0, iterations);
    if (m_world)
        for (Joint* joint : m_joints) PhysicsRegistration::JointChanged(*m_world, joint);
}

void Rigidbody::SetMaxAngularVelocity(float value) { m_maxAngularVelocity = std::max(0.0f, value); }

void Rigidbody::SetMaxDepenetrationVelocity(float value) {
    // Refuses NaN as well as negatives; zero and infinity pass.
    if (!(value >= 0.0f)) {
        Log::Error("Rigidbody on '{}': the maximum depenetration velocity must not be negative (got {}); keeping {}",
                   PathOf(this), value, m_maxDepenetrationVelocity);
        return;
    }
    m_maxDepenetrationVelocity = value;
}

void Rigidbody::SetCollisionDetection(CollisionDetectionMode mode) {
    m_collisionDetection = mode;
    if (Ready()) ApplyCollisionDetection();
}

void Rigidbody::SetInterpolation(RigidbodyInterpolation mode) {
    m_interpolation = mode;
    // Both stored steps get the current pose, so a blend at any alpha starts from where the object
    // is now and not from an old step.
    m_stepPosition[0] = m_stepPosition[1] = GetTransform()->Position();
    m_stepRotation[0] = m_stepRotation[1] = GetTransform()->Rotation();
}

void Rigidbody::SetNeverSleep(bool never) {
    m_neverSleep = never;
    if (Ready()) ApplySleeping();
}

void Rigidbody::ApplyCollisionDetection() {
    // A threshold of zero switches Bullet's continuous detection off. Kinematic bodies follow
    // their target and are not swept.
    if (m_collisionDetection == CollisionDetectionMode::Discrete || m_isKinematic) {
        m_body->setCcdMotionThreshold(0.0f);
        m_body->setCcdSweptSphereRadius(0.0f);
        return;
    }
    // Sweep a sphere that just fits inside the shape (the body stops where the
    // sphere touches, so a smaller one lets the shape sink in); sweep only
    // when a step moves the body further than that radius.
    btVector3 lo, hi;
    // The box is taken in the body's own frame, so the radius does not depend on the pose. Half
    // extents of 0.5, 0.1 and 1 give 0.095. The floor of 0.005 keeps the threshold above zero for
    // very thin or empty shapes, since zero would disable the sweep.
    m_body->getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 half = (hi - lo) * 0.5f;
    const float radius = std::max(0.005f, 0.95f * std::min({half.x(), half.y(), half.z()}));
    m_body->setCcdSweptSphereRadius(radius);
    m_body->setCcdMotionThreshold(radius);
}

void Rigidbody::ApplySleeping() {
    // A kinematic body already has deactivation disabled by ApplyMassProperties, and that must
    // stay.
    if (m_isKinematic) return;
    if (m_neverSleep) {
        // The forced call is needed in both branches, because Bullet's plain setActivationState
        // does nothing once the state is DISABLE_DEACTIVATION.
        m_body->forceActivationState(DISABLE_DEACTIVATION);
    } else if (m_body->getActivationState() == DISABLE_DEACTIVATION) {
        m_body->forceActivationState(ACTIVE_TAG);
        m_body->activate(true);
    }
}

void Rigidbody::SetCenterOfMass(const Vector3& local) {
    // The new centre moves the child shapes, the inertia and the body origin, so it takes a full
    // Rebuild and not just a setter on the body.
    m_centerOfMass = local;
    m_centerOfMassSet = true;
    m_structureDirty = true;
    if (m_world) PhysicsRegistration::BodyChanged(*m_world, this);
}

void Rigidbody::ResetCenterOfMass() {
    // The old centre stays in m_centerOfMass until Rebuild replaces it with the centroid of the
    // colliders.
    m_centerOfMassSet = false;
    m_structureDirty = true;
    if (m_world) PhysicsRegistration::BodyChanged(*m_world, this);
}

Vector3 Rigidbody::WorldCenterOfMass() const {
    // Ready may rebuild here, so an automatic centre is up to date. Without a body the last stored
    // local centre is placed with the Transform.
    if (Ready()) return ToVec(m_body->getCenterOfMassPosition());
    const Transform* t = GetTransform();
    return t->Position() + t->Rotation() * m_centerOfMass;
}

Vector3 Rigidbody::Position() const { return GetTransform()->Position(); }
Quaternion Rigidbody::Rotation() const { return GetTransform()->Rotation(); }

void Rigidbody::ApplyMassProperties() {
    if (m_isKinematic) {
        // Zero mass means infinite mass and inertia to Bullet, so contacts cannot push the body.
        // m_mass and m_inertia keep their values for the switch back to dynamic.
        m_body->setMassProps(0.0f, btVector3(0, 0, 0));
        m_body->setCollisionFlags(m_body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        // A kinematic body must not fall asleep, or its later moves could go unnoticed.
        m_body->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        m_body->setMassProps(m_mass, ToBt(m_inertia));
        m_body->setCollisionFlags(m_body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        // Leaves DISABLE_DEACTIVATION behind when the body was kinematic, and keeps it for a body
        // that must never sleep.
        if (m_neverSleep) m_body->forceActivationState(DISABLE_DEACTIVATION);
        else if (m_body->getActivationState() == DISABLE_DEACTIVATION) m_body->forceActivationState(ACTIVE_TAG);
        m_body->activate(true);
    }
    // Recomputes the world space inverse inertia, which otherwise still reflects the old mass
    // properties.
    m_body->updateInertiaTensor();
}

void Rigidbody::ApplyDamping() { m_body->setDamping(BulletDamping(m_drag), BulletDamping(m_angularDrag)); }

void Rigidbody::ApplyFactors() {
    using C = RigidbodyConstraints;
    // A factor of 0 removes all force and impulse along that world axis, and 1 lets it through.
    // The same values then mask the velocities below.
    btVector3 linear(HasFlag(m_constraints, C::FreezePositionX) ? 0.0f : 1.0f,
                     HasFlag(m_constraints, C::FreezePositionY) ? 0.0f : 1.0f,
                     HasFlag(m_constraints, C::FreezePositionZ) ? 0.0f : 1.0f);
    btVector3 angular(HasFlag(m_constraints, C::FreezeRotationX) ? 0.0f : 1.0f,
                      HasFlag(m_constraints, C::FreezeRotationY) ? 0.0f : 1.0f,
                      HasFlag(m_constraints, C::FreezeRotationZ) ? 0.0f : 1.0f);
    m_body->setLinearFactor(linear);
    m_body->setAngularFactor(angular);
    // A frozen axis stops now, not just stops accelerating.
    m_body->setLinearVelocity(m_body->getLinearVelocity() * linear);
    m_body->setAngularVelocity(m_body->getAngularVelocity() * angular);
    // A released axis has to react to gravity and contacts, which a sleeping body would not do.
    m_body->activate(true);
}

void Rigidbody::ApplyGravityFlag() {
    int flags = m_body->getFlags();
    if (m_useGravity) {
        // With the flag clear, the body follows later changes of the world's gravity. With it set,
        // Bullet leaves the body's own gravity of zero alone.
        m_body->setFlags(flags & ~BT_DISABLE_WORLD_GRAVITY);
        m_body->setGravity(m_world ? ToBt(m_world->Gravity()) : btVector3(0, -9.81f, 0));
    } else {
        m_body->setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
        m_body->setGravity(btVector3(0, 0, 0));
    }
}

void Rigidbody::ClampAngularVelocity() {
    // Scales the vector so the axis of rotation is kept. With a limit of 7, (6, 8, 0) has length
    // 10 and becomes (4.2, 5.6, 0). Squared lengths avoid the root in the usual case, and the test
    // against 0 guards the division.
    btVector3 w = m_body->getAngularVelocity();
    btScalar len2 = w.length2();
    if (len2 > m_maxAngularVelocity * m_maxAngularVelocity && len2 > 0)
        m_body->setAngularVelocity(w * (m_maxAngularVelocity / std::sqrt(len2)));
}

// ---- velocities -------------------------------------------------------------

Vector3 Rigidbody::Velocity() const { return Ready() ? ToVec(m_body->getLinearVelocity()) : Vector3(0.0f); }

void Rigidbody::SetVelocity(const Vector3& velocity) {
    if (!Ready() || m_isKinematic) return;
    // The factor zeroes frozen axes, so a caller cannot set a body moving along them.
    m_body->setLinearVelocity(ToBt(velocity) * m_body->getLinearFactor());
    m_body->activate(true);
}

Vector3 Rigidbody::AngularVelocity() const { return Ready() ? ToVec(m_body->getAngularVelocity()) : Vector3(0.0f); }

void Rigidbody::SetAngularVelocity(const Vector3& velocity) {
    if (!Ready() || m_isKinematic) return;
    m_body->setAngularVelocity(ToBt(velocity) * m_body->getAngularFactor());
    // Applied after the factor, so only the rotation that remains counts towards the limit.
    ClampAngularVelocity();
    m_body->activate(true);
}

Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
    if (!Ready()) return Vector3(0.0f);
    // Despite its name, the Bullet call takes an offset from the centre of mass in world axes and
    // returns v + w x r.
    return ToVec(m_body->getVelocityInLocalPoint(ToBt(worldPoint) - m_body->getCenterOfMassPosition()));
}

// ---- forces ---------------------------------------------------------------

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    // Forces on a kinematic body, or one outside a world, are dropped and not saved for later.
    if (!Ready() || m_isKinematic) return;
    btVector3 f = ToBt(force);
    m_body->activate(true);  // a sleeping body would drop the force
    switch (mode) {
        // Forces gather until the step, while impulses change the velocity at once. The two
        // mass-independent modes multiply by the mass that Bullet will divide out: with mass 4, a
        // velocity change of 2 becomes an impulse of 8.
        case ForceMode::Force: m_body->applyCentralForce(f); break;
        case ForceMode::Acceleration: m_body->applyCentralForce(f * m_mass); break;
        case ForceMode::Impulse: m_body->applyCentralImpulse(f); break;
        case ForceMode::VelocityChange: m_body->applyCentralImpulse(f * m_mass); break;
    }
}

void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) {
    // The vector is in the Transform's axes, not in the principal axes Bullet uses for the body.
    AddForce(GetTransform()->Rotation() * force, mode);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (!Ready() || m_isKinematic) return;
    btVector3 t = ToBt(torque);
    m_body->activate(true);
    switch (mode) {
        case ForceMode::Force: m_body->applyTorque(t); break;
        case ForceMode::Impulse: m_body->applyTorqueImpulse(t); break;
        case ForceMode::Acceleration:
        case ForceMode::VelocityChange: {
            // Mass-independent: scale by the world inertia so dw = t (x dt for acceleration).
            btMatrix3x3 inertia = m_body->getInvInertiaTensorWorld();
            btScalar det = inertia.determinant();
            // If the inverse inertia is 0.5 about an axis, a change of 3 is sent as 6 and comes
            // out as 3. A nearly singular matrix cannot be inverted reliably, so the mass serves
            // as the scale instead.
            btVector3 scaled = std::abs(det) > 1e-20f ? inertia.inverse() * t : t * m_mass;
            if (mode == ForceMode::Acceleration) m_body->applyTorque(scaled);
            else m_body->applyTorqueImpulse(scaled);
            break;
        }
    }
}

void Rigidbody::AddRelativeTorque(const Vector3& torque, ForceMode mode) {
    AddTorque(GetTransform()->Rotation() * torque, mode);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& worldPosition, ForceMode mode) {
    if (!Ready() || m_isKinematic) return;
    btVector3 f = ToBt(force);
    // The lever arm starts at the centre of mass, not at the Transform's position. Scaling by mass
    // below makes only the linear part independent of mass; the spin still depends on the inertia.
    btVector3 rel = ToBt(worldPosition) - m_body->getCenterOfMassPosition();
    m_body->activate(true);
    switch (mode) {
        case ForceMode::Force: m_body->applyForce(f, rel); break;
        case ForceMode::Acceleration: m_body->applyForce(f * m_mass, rel); break;
        case ForceMode::Impulse: m_body->applyImpulse(f, rel); break;
        case ForceMode::VelocityChange: m_body->applyImpulse(f * m_mass, rel); break;
    }
}

// ---- moves ----------------------------------------------------------------

void Rigidbody::MovePosition(const Vector3& position) {
    if (m_isKinematic) {
        // The first move fills the other half of the target with the current pose. A later
        // MoveRotation then keeps this position, so both calls combine whatever their order.
        if (!m_hasMoveTarget) m_moveRotation = GetTransform()->Rotation();
        m_hasMoveTarget = true;
        m_movePosition = position;
        return;
    }
    GetTransform()->SetPosition(position);  // a teleport, picked up before the next step
}

void Rigidbody::MoveRotation(const Quaternion& rotation) {
    Quaternion q = glm::normalize(rotation);
    if (m_isKinematic) {
        // The mirror of MovePosition: an earlier position target is kept, otherwise the position
        // stays as it is.
        if (!m_hasMoveTarget) m_movePosition = GetTransform()->Position();
        m_hasMoveTarget = true;
        m_moveRotation = q;
        return;
    }
    GetTransform()->SetRotation(q);
}

btTransform Rigidbody::BulletPose(const Vector3& position, const Quaternion& rotation) const {
    // With position (1, 0, 0), no rotation and a centre of (0, 0.5, 0), Bullet's origin is (1,
    // 0.5, 0). The principal rotation is applied on the right because it is local to the object.
    return ToBt(position + rotation * m_centerOfMass, glm::normalize(rotation * m_principal));
}

void Rigidbody::TransformPose(const btTransform& pose, Vector3& position, Quaternion& rotation) const {
    // The exact inverse of BulletPose. Rotation comes first because the offset of the centre must
    // be turned by it.
    rotation = glm::normalize(ToQuat(pose.getRotation()) * glm::inverse(m_principal));
    position = ToVec(pose.getOrigin()) - rotation * m_centerOfMass;
}

btTransform Rigidbody::BodyFrame(const Vector3& localPosition, const Quaternion& localRotation) const {
    // Takes a frame from the object's local space to the Bullet body's, the same mapping Rebuild
    // uses for child shapes. A local point (0, 2, 0) with the centre at (0, 0.5, 0) becomes (0,
    // 1.5, 0) when the principal rotation is identity.
    const Quaternion toBody = glm::inverse(m_principal);
    return ToBt(toBody * (localPosition - m_centerOfMass), glm::normalize(toBody * localRotation));
}

bool Rigidbody::IsSleeping() const {
    if (!Ready()) return false;
    // A body that only wants to deactivate still counts as awake.
    return m_body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::WakeUp() {
    if (Ready()) m_body->activate(true);
}

void Rigidbody::Sleep() {
    // These bodies are in DISABLE_DEACTIVATION, so the state change below would be ignored while
    // their velocities were lost.
    if (!Ready() || m_isKinematic || m_neverSleep) return;
    m_body->setLinearVelocity(btVector3(0, 0, 0));
    m_body->setAngularVelocity(btVector3(0, 0, 0));
    m_body->setActivationState(ISLAND_SLEEPING);
}

// ---- motion state -----------------------------------------------------------

void Rigidbody::getWorldTransform(btTransform& worldTrans) const {
    Vector3 p;
    Quaternion q;
    // Bullet reads a kinematic body's pose here, which is how a move target reaches the
    // simulation. The target takes precedence over the Transform.
    if (m_hasMoveTarget) {
        p = m_movePosition;
        q = m_moveRotation;
    } else {
        const Transform* t = GetTransform();
        p = t->Position();
        q = t->Rotation();
    }
    worldTrans = BulletPose(p, q);
}

void Rigidbody::setWorldTransform(const btTransform& worldTrans) {
    Vector3 p;
    Quaternion q;
    // Bullet reports the pose of the centre of mass, so it is converted before the Transform is
    // written. The result is also kept as the last known pose, as Rebuild does.
    TransformPose(worldTrans, p, q);
    GetTransform()->SetPositionAndRotation(p, q);
    m_lastPosition = p;
    m_lastRotation = q;
}

void Rigidbody::GatherLayers() {
    const int own = GetGameObject()->Layer();
    // The object's own layer counts only while there are no colliders. Colliders on layers 0 and 3
    // give the mask 9. Layers outside 0 to 31 add no bit, since shifting by them would be
    // undefined.
    m_layers = own >= 0 && own < 32 ? 1u << own : 0u;
    if (!m_colliders.empty()) m_layers = 0;
    for (const Collider* c : m_colliders)
        if (c->m_layer >= 0 && c->m_layer < 32) m_layers |= 1u << c->m_layer;
}

Collider* Rigidbody::ColliderForChild(int childIndex) const {
    if (m_colliders.empty()) return nullptr;
    // Rebuild uses child index -1 for a shape without a compound, so an index out of range means
    // the first collider.
    if (childIndex < 0 || childIndex >= static_cast<int>(m_colliders.size())) return m_colliders.front();
    return m_colliders[static_cast<size_t>(childIndex)];
}

// ---- structure --------------------------------------------------------------

void Rigidbody::Rebuild(PhysicsWorld& world) {
    btDiscreteDynamicsWorld& bullet = world.Bullet();
    // The body leaves the world while its shape, mass and pose change, and is added again near the
    // end.
    if (m_inWorld) {
        bullet.removeRigidBody(m_body.get());
        m_inWorld = false;
    }
    Transform* t = GetTransform();
    const Vector3 bodyPos = t->Position();
    const Quaternion bodyRot = t->Rotation();
    const Quaternion invRot = glm::inverse(bodyRot);

    struct Part {
        Vector3 offset;
        Quaternion rotation;
        float volume;
    };
    std::vector<Part> parts;
    parts.reserve(m_colliders.size());
    float totalVolume = 0.0f;
    Vector3 centroid(0.0f);
    for (Collider* c : m_colliders) {
        const Transform* ct = c->GetTransform();
        // Collider poses are taken relative to the body, so colliders on child objects end up in
        // the body's local space.
        Quaternion relRot = glm::normalize(invRot * ct->Rotation());
        Vector3 relPos = invRot * (ct->Position() - bodyPos);
        Vector3 offset = relPos + relRot * (c->ShapeOffset() * c->m_builtScale);
        // The floor keeps totalVolume above zero, so flat colliders cannot cause a division by
        // zero in the mass shares.
        float volume = std::max(1e-9f, c->Volume(c->m_builtScale));
        parts.push_back({offset, relRot, volume});
        totalVolume += volume;
        centroid += offset * volume;
    }
    // Weighted by volume: volumes 1 at x = 0 and 3 at x = 2 give a centre at x = 1.5. A centre set
    // by the caller is left alone.
    if (!m_centerOfMassSet) m_centerOfMass = totalVolume > 0.0f ? centroid / totalVolume : Vector3(0.0f);

    m_compound.reset();
    btCollisionShape* shape = m_empty.get();
    glm::mat3 inertia(0.0f);
    m_principal = Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
    if (!parts.empty()) {
        for (size_t i = 0; i < parts.size(); ++i) {
            Collider* c = m_colliders[i];
            Vector3 d = parts[i].offset - m_centerOfMass;
            // Uniform density: a mass of 8 over volumes 1 and 3 is split into 2 and 6.
            float share = m_mass * parts[i].volume / totalVolume;
            btVector3 local(0, 0, 0);
            c->m_shape->calculateLocalInertia(share, local);
            glm::mat3 r = glm::mat3_cast(parts[i].rotation);
            glm::mat3 diag(0.0f);
            diag[0][0] = local.x();
            diag[1][1] = local.y();
            diag[2][2] = local.z();
            // Turns the shape's own inertia into body axes, then adds the parallel axis term. A
            // share of 2 at d = (0, 3, 0) adds 18 about x and z and nothing about y.
            inertia += r * diag * glm::transpose(r) + share * (glm::dot(d, d) * glm::mat3(1.0f) - Outer(d, d));
        }
        // Bullet keeps a diagonal inertia: simulate on the tensor's principal axes.
        btMatrix3x3 tensor(inertia[0][0], inertia[1][0], inertia[2][0], inertia[0][1], inertia[1][1], inertia[2][1],
                           inertia[0][2], inertia[1][2], inertia[2][2]);
        btMatrix3x3 axes;
        // Afterwards the tensor holds the principal moments on its diagonal, and axes holds the
        // rotation from the principal frame to the object's.
        tensor.diagonalize(axes, 1e-7f, 32);
        // A quaternion cannot hold a mirrored matrix. Flipping one column makes it a rotation and
        // is harmless, since an axis of inertia has no sign.
        if (axes.determinant() < 0.0f) axes.setValue(-axes[0][0], axes[0][1], axes[0][2], -axes[1][0], axes[1][1],
                                                      axes[1][2], -axes[2][0], axes[2][1], axes[2][2]);
        btQuaternion principal;
        axes.getRotation(principal);
        m_principal = glm::normalize(ToQuat(principal));
        m_inertia = Vector3(tensor[0][0], tensor[1][1], tensor[2][2]);
        const Quaternion toBody = glm::inverse(m_principal);

        m_compound = std::make_unique<btCompoundShape>(false, static_cast<int>(parts.size()));
        for (size_t i = 0; i < parts.size(); ++i) {
            Collider* c = m_colliders[i];
            // The child index must equal the position in m_colliders, because ColliderForChild
            // looks it up that way.
            c->m_childIndex = static_cast<int>(i);
            Vector3 d = parts[i].offset - m_centerOfMass;
            m_compound->addChildShape(ToBt(toBody * d, glm::normalize(toBody * parts[i].rotation)), c->m_shape.get());
        }
        shape = m_compound.get();
        // One collider centred on the principal frame: use its shape directly
        // (compound pairs cost more and allocate as their children meet).
        const Vector3 d = parts[0].offset - m_centerOfMass;
        const Quaternion childInBody = toBody * parts[0].rotation;
        // The absolute value is used because q and -q are the same rotation.
        if (parts.size() == 1 && glm::dot(d, d) < 1e-12f && std::abs(childInBody.w) > 1.0f - 1e-6f) {
            m_compound.reset();
            shape = m_colliders[0]->m_shape.get();
            m_colliders[0]->m_childIndex = -1;
        }
    } else {
        // Without colliders there is no shape to measure, so a mass of 5 gets 0.5 about each axis.
        m_inertia = Vector3(0.1f * m_mass);
    }
    // Bullet reads a zero moment as infinite inertia, which would lock that axis.
    m_inertia = glm::max(m_inertia, Vector3(1e-6f * m_mass));

    btTransform pose = BulletPose(bodyPos, bodyRot);
    if (!m_body) {
        // The body is created once and reused by later rebuilds, so its address stays the same.
        btRigidBody::btRigidBodyConstructionInfo info(m_mass, nullptr, shape, ToBt(m_inertia));
        info.m_startWorldTransform = pose;
        m_body = std::make_unique<btRigidBody>(info);
        m_body->setMotionState(this);
        m_body->setSleepingThresholds(0.05f, 0.05f);
    } else {
        m_body->setCollisionShape(shape);
    }
    // Set explicitly because the centre or the principal axes may have moved even if the Transform
    // did not. The interpolation pose must match, as Bullet derives motion from it.
    m_body->setCenterOfMassTransform(pose);
    m_body->setInterpolationWorldTransform(pose);
    m_body->setUserPointer(this);
    m_body->setUserIndex(2);
    m_body->setCollisionFlags(m_body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    // Mass and flags are set before the body is added, as Bullet treats static and dynamic bodies
    // differently on adding. Collision detection needs the new shape.
    ApplyMassProperties();
    ApplyCollisionDetection();
    ApplyDamping();
    bullet.addRigidBody(m_body.get(), 1, -1);
    m_inWorld = true;
    // Must follow addRigidBody, which may give the body the world's gravity.
    ApplyGravityFlag();
    ApplyFactors();
    m_lastPosition = bodyPos;
    m_lastRotation = bodyRot;
    // Equal step poses keep interpolation from blending out of a pose that predates the rebuild.
    m_stepPosition[0] = m_stepPosition[1] = bodyPos;
    m_stepRotation[0] = m_stepRotation[1] = bodyRot;
    GatherLayers();
    m_structureDirty = false;
}

}  // namespace Engine
