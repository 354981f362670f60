#include "engine/physics/Joints.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

namespace Engine {

using namespace PhysicsDetail;

namespace {

constexpr float kDegToRad = 0.017453292519943295f;
constexpr float kPi = 3.14159265358979f;
// Above this the soft motor's iteration diverges; softer drives are explicit springs.
constexpr float kMaxMotorCfm = 0.9f;
constexpr float kMaxMotorForce = 1e9f;

float WrapPi(float a) {
    while (a > kPi) a -= 2.0f * kPi;
    while (a < -kPi) a += 2.0f * kPi;
    return a;
}

std::string PathOf(const Component* c) {
    return c->GetGameObject() ? c->GetGameObject()->Path() : std::string("?");
}

void ToEuler(int order, const btMatrix3x3& m, btVector3& out) {
    using C = btGeneric6DofSpring2Constraint;
    switch (order) {
        case RO_XYZ: C::matrixToEulerXYZ(m, out); break;
        case RO_XZY: C::matrixToEulerXZY(m, out); break;
        case RO_YXZ: C::matrixToEulerYXZ(m, out); break;
        case RO_YZX: C::matrixToEulerYZX(m, out); break;
        case RO_ZXY: C::matrixToEulerZXY(m, out); break;
        default: C::matrixToEulerZYX(m, out); break;
    }
}

void Unlink(std::vector<Joint*>& list, Joint* joint) { list.erase(std::remove(list.begin(), list.end(), joint), list.end()); }

}  // namespace

// ---- Joint --------------------------------------------------------------------

Joint::~Joint() {
    if (m_world) m_world->RemoveJoint(this);
}

void Joint::OnEnable() {
    m_body = GetGameObject()->GetComponent<Rigidbody>();
    if (!m_body) {
        Log::Error("{} on '{}' needs a Rigidbody on the same object; it does nothing", TypeName(), PathOf(this));
        return;
    }
    if (PhysicsWorld* world = PhysicsWorld::Current()) world->AddJoint(this);
    else Log::Warning("{} on '{}' enabled without a physics world; it stays inert", TypeName(), PathOf(this));
}

void Joint::OnDisable() {
    if (m_world) m_world->RemoveJoint(this);
}

void Joint::MarkDirty() {
    m_framesCaptured = false;
    if (m_world) m_world->JointChanged(this);
}

void Joint::SetConnectedBody(Rigidbody* body) {
    if (body && body->GetGameObject() == GetGameObject()) {
        Log::Error("{} on '{}' cannot connect to its own body; connecting to the world", TypeName(), PathOf(this));
        body = nullptr;
    }
    m_connectedBody = body;
    MarkDirty();
}

void Joint::SetAnchor(const Vector3& anchor) {
    m_anchor = anchor;
    MarkDirty();
}

Vector3 Joint::ConnectedAnchor() const { return m_connectedAnchor; }

void Joint::SetConnectedAnchor(const Vector3& anchor) {
    // Honoured only without automatic configuration (it would be recomputed).
    m_connectedAnchor = anchor;
    if (!m_autoConfigure) MarkDirty();
}

void Joint::SetAutoConfigureConnectedAnchor(bool automatic) {
    m_autoConfigure = automatic;
    MarkDirty();
}

void Joint::SetAxis(const Vector3& axis) {
    if (glm::dot(axis, axis) < 1e-12f) {
        Log::Error("{} on '{}': the axis must not be zero; keeping the old one", TypeName(), PathOf(this));
        return;
    }
    m_axis = axis;
    MarkDirty();
}

void Joint::SetEnableCollision(bool enable) {
    m_enableCollision = enable;
    if (m_world) m_world->JointChanged(this);
}

void Joint::CaptureFrames() {
    const Transform* t = GetTransform();
    const Vector3 pos = t->Position();
    const Quaternion rot = t->Rotation();
    const Vector3 worldAnchor = t->TransformPoint(m_anchor);
    m_framePosA = glm::inverse(rot) * (worldAnchor - pos);
    Quaternion basis(1.0f, 0.0f, 0.0f, 0.0f);
    if (auto* cj = dynamic_cast<ConfigurableJoint*>(this)) basis = cj->FrameBasis();
    const Quaternion worldFrame =
        (dynamic_cast<ConfigurableJoint*>(this) && static_cast<ConfigurableJoint*>(this)->ConfiguredInWorldSpace())
            ? basis
            : rot * basis;
    m_frameRotA = glm::normalize(glm::inverse(rot) * worldFrame);

    Rigidbody* other = m_connectedBody.Get();
    if (other) {
        const Transform* ot = other->GetTransform();
        const Vector3 opos = ot->Position();
        const Quaternion orot = ot->Rotation();
        Vector3 target = m_autoConfigure ? worldAnchor : ot->TransformPoint(m_connectedAnchor);
        if (m_autoConfigure) m_connectedAnchor = ot->InverseTransformPoint(worldAnchor);
        m_framePosB = glm::inverse(orot) * (target - opos);
        m_frameRotB = glm::normalize(glm::inverse(orot) * worldFrame);
    } else {
        if (m_autoConfigure) m_connectedAnchor = worldAnchor;
        m_framePosB = m_connectedAnchor;
        m_frameRotB = worldFrame;
    }
    m_framesCaptured = true;
}

// ---- ConfigurableJoint ------------------------------------------------------------

ConfigurableJoint::ConfigurableJoint() = default;
ConfigurableJoint::~ConfigurableJoint() {
    if (m_world) m_world->RemoveJoint(this);
}

Quaternion ConfigurableJoint::FrameBasis() const {
    Vector3 right = glm::normalize(m_axis);
    Vector3 forward = glm::cross(right, m_secondaryAxis);
    if (glm::dot(forward, forward) < 1e-10f) {
        // Secondary parallel to the axis: pick any perpendicular.
        Vector3 helper = std::abs(right.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(0, 0, 1);
        forward = glm::cross(right, helper);
    }
    forward = glm::normalize(forward);
    Vector3 up = glm::normalize(glm::cross(forward, right));
    return glm::normalize(glm::quat_cast(glm::mat3(right, up, forward)));
}

void ConfigurableJoint::SetSecondaryAxis(const Vector3& axis) {
    m_secondaryAxis = axis;
    MarkDirty();
}

void ConfigurableJoint::SetConfiguredInWorldSpace(bool world) {
    m_worldSpace = world;
    MarkDirty();
}

void ConfigurableJoint::SetLinear(int axis, ConfigurableJointMotion motion) {
    m_linear[axis] = motion;
    ApplyLimits();
}

void ConfigurableJoint::SetAngular(int axis, ConfigurableJointMotion motion) {
    m_angular[axis] = motion;
    // The rotate order depends on which axes move most.
    if (m_world) m_world->JointChanged(this);
}

void ConfigurableJoint::SetLinearLimit(const SoftJointLimit& limit) {
    m_linearLimit = limit;
    ApplyLimits();
}
void ConfigurableJoint::SetLowAngularXLimit(const SoftJointLimit& limit) {
    m_lowX = limit;
    ApplyLimits();
}
void ConfigurableJoint::SetHighAngularXLimit(const SoftJointLimit& limit) {
    m_highX = limit;
    ApplyLimits();
}
void ConfigurableJoint::SetAngularYLimit(const SoftJointLimit& limit) {
    m_limitY = limit;
    if (m_world) m_world->JointChanged(this);
}
void ConfigurableJoint::SetAngularZLimit(const SoftJointLimit& limit) {
    m_limitZ = limit;
    if (m_world) m_world->JointChanged(this);
}

void ConfigurableJoint::SetAngularXDrive(const JointDrive& drive) {
    if (drive == m_driveX) return;
    m_driveX = drive;
    WakeBodies();
}

void ConfigurableJoint::SetAngularYZDrive(const JointDrive& drive) {
    if (drive == m_driveYZ) return;
    m_driveYZ = drive;
    WakeBodies();
}

void ConfigurableJoint::SetTargetRotation(const Quaternion& rotation) {
    Quaternion q = glm::normalize(rotation);
    if (q == m_targetRotation) return;
    m_targetRotation = q;
    WakeBodies();
}

void ConfigurableJoint::WakeBodies() {
    if (!m_constraint) return;
    m_constraint->getRigidBodyA().activate(true);
    m_constraint->getRigidBodyB().activate(true);
}

Vector3 ConfigurableJoint::CurrentAngles() const {
    if (!m_constraint) return Vector3(0.0f);
    m_constraint->calculateTransforms();
    constexpr float kRadToDeg = 57.29577951308232f;
    return Vector3(m_constraint->getAngle(0), m_constraint->getAngle(1), m_constraint->getAngle(2)) * kRadToDeg;
}

void ConfigurableJoint::ApplyLimits() {
    if (!m_constraint) return;
    btGeneric6DofSpring2Constraint& c = *m_constraint;
    for (int i = 0; i < 3; ++i) {
        float l = std::abs(m_linearLimit.limit);
        switch (m_linear[i]) {
            case ConfigurableJointMotion::Locked: c.setLimit(i, 0.0f, 0.0f); break;
            case ConfigurableJointMotion::Limited: c.setLimit(i, -l, l); break;
            case ConfigurableJointMotion::Free: c.setLimit(i, 1.0f, -1.0f); break;
        }
    }
    const float middleCap = 0.5f * kPi - 0.02f;
    for (int i = 0; i < 3; ++i) {
        float lo = 0.0f, hi = 0.0f, bounce = 0.0f;
        if (i == 0) {
            lo = std::min(m_lowX.limit, m_highX.limit) * kDegToRad;
            hi = std::max(m_lowX.limit, m_highX.limit) * kDegToRad;
            bounce = m_lowX.bounciness;
        } else {
            const SoftJointLimit& limit = i == 1 ? m_limitY : m_limitZ;
            hi = std::abs(limit.limit) * kDegToRad;
            lo = -hi;
            bounce = limit.bounciness;
        }
        lo = std::max(lo, -kPi);
        hi = std::min(hi, kPi);
        // The middle Euler axis of the rotate order cannot pass +-90 degrees.
        const int middle = (m_rotateOrder == RO_XYZ || m_rotateOrder == RO_ZYX)   ? 1
                           : (m_rotateOrder == RO_YXZ || m_rotateOrder == RO_ZXY) ? 0
                                                                                   : 2;
        if (i == middle) {
            lo = std::max(lo, -middleCap);
            hi = std::min(hi, middleCap);
        }
        switch (m_angular[i]) {
            case ConfigurableJointMotion::Locked: c.setLimit(3 + i, 0.0f, 0.0f); break;
            case ConfigurableJointMotion::Limited: c.setLimit(3 + i, lo, hi); break;
            case ConfigurableJointMotion::Free:
                if (i == middle) c.setLimit(3 + i, -middleCap, middleCap);
                else c.setLimit(3 + i, 1.0f, -1.0f);
                break;
        }
        c.setBounce(3 + i, std::clamp(bounce, 0.0f, 1.0f));
    }
}

void ConfigurableJoint::Build(PhysicsWorld& world) {
    if (!m_framesCaptured) CaptureFrames();
    btRigidBody* own = m_body->Body();
    Rigidbody* otherBody = ConnectedBody();

    // Put the axis with the least motion in the middle of the rotate order (it
    // is limited to +-90 degrees there).
    auto range = [&](int i) {
        if (m_angular[i] == ConfigurableJointMotion::Locked) return 0.0f;
        if (m_angular[i] == ConfigurableJointMotion::Free) return 360.0f;
        if (i == 0) return std::abs(m_highX.limit - m_lowX.limit);
        return 2.0f * std::abs(i == 1 ? m_limitY.limit : m_limitZ.limit);
    };
    int middle = 1;
    if (range(0) < range(middle)) middle = 0;
    if (range(2) < range(middle)) middle = 2;
    m_rotateOrder = middle == 1 ? RO_XYZ : middle == 0 ? RO_YXZ : RO_XZY;

    btTransform inOwn = ToBt(m_framePosA - m_body->m_centerOfMass, m_frameRotA);
    if (otherBody) {
        btTransform inOther = ToBt(m_framePosB - otherBody->m_centerOfMass, m_frameRotB);
        m_constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*otherBody->Body(), *own, inOther, inOwn,
                                                                        static_cast<RotateOrder>(m_rotateOrder));
    } else {
        m_constraint =
            std::make_unique<btGeneric6DofSpring2Constraint>(*own, inOwn, static_cast<RotateOrder>(m_rotateOrder));
        m_constraint->setFrames(ToBt(m_framePosB, m_frameRotB), inOwn);
    }
    for (int i = 3; i < 6; ++i) {
        m_constraint->setParam(BT_CONSTRAINT_ERP, 1.0f, i);
        m_constraint->setServo(i, false);
    }
    ApplyLimits();
    int iterations = m_body->m_solverIterations + m_body->m_velocityIterations;
    if (otherBody) iterations = std::max(iterations, otherBody->m_solverIterations + otherBody->m_velocityIterations);
    if (iterations > world.Bullet().getSolverInfo().m_numIterations)
        m_constraint->setOverrideNumSolverIterations(iterations);
    world.Bullet().addConstraint(m_constraint.get(), !m_enableCollision);
    m_body->m_joints.push_back(this);
    if (otherBody) otherBody->m_joints.push_back(this);
    WakeBodies();
}

void ConfigurableJoint::Destroy(PhysicsWorld& world) {
    if (!m_constraint) return;
    world.Bullet().removeConstraint(m_constraint.get());
    m_constraint.reset();
    if (m_body) Unlink(m_body->m_joints, this);
    if (Rigidbody* other = ConnectedBody()) Unlink(other->m_joints, this);
}

void ConfigurableJoint::PreStep(float dt) {
    if (!m_constraint) return;
    btGeneric6DofSpring2Constraint& c = *m_constraint;
    c.calculateTransforms();
    // The relative rotation the drives aim for, in the joint frame.
    btMatrix3x3 target(ToBt(glm::inverse(m_targetRotation)));
    btVector3 targetAngles;
    ToEuler(m_rotateOrder, target, targetAngles);

    btRigidBody& a = c.getRigidBodyA();
    btRigidBody& b = c.getRigidBodyB();
    const btMatrix3x3& invA = a.getInvInertiaTensorWorld();
    const btMatrix3x3& invB = b.getInvInertiaTensorWorld();
    const bool aMoves = a.getInvMass() > 0.0f;
    const bool bMoves = b.getInvMass() > 0.0f;
    for (int i = 0; i < 3; ++i) {
        const int axis = 3 + i;
        const JointDrive& drive = i == 0 ? m_driveX : m_driveYZ;
        const float k = std::max(0.0f, drive.positionSpring);
        const float d = std::max(0.0f, drive.positionDamper);
        const float maxForce = std::min(std::max(0.0f, drive.maximumForce), kMaxMotorForce);
        if (m_angular[i] == ConfigurableJointMotion::Locked || (k <= 0.0f && d <= 0.0f) || maxForce <= 0.0f) {
            c.enableMotor(axis, false);
            continue;
        }
        const btVector3 ax = c.getAxis(i);
        const float invI = (aMoves ? ax.dot(invA * ax) : 0.0f) + (bMoves ? ax.dot(invB * ax) : 0.0f);
        if (!(invI > 1e-12f)) {
            c.enableMotor(axis, false);
            continue;
        }
        const float meff = 1.0f / invI;
        const float error = WrapPi(targetAngles[i] - c.getAngle(i));
        const float denom = k * dt + d;
        const float cfm = meff / (dt * denom);
        if (cfm <= kMaxMotorCfm) {
            // Implicit spring-damper: velocity motor toward k e / (k dt + d), softened by the CFM.
            c.enableMotor(axis, true);
            c.setTargetVelocity(axis, k * error / denom);
            c.setMaxMotorForce(axis, maxForce);
            c.setParam(BT_CONSTRAINT_CFM, cfm, axis);
        } else {
            // Soft enough to be stable as an explicit torque.
            c.enableMotor(axis, false);
            const float angleRate = -(b.getAngularVelocity() - a.getAngularVelocity()).dot(ax);
            float torque = std::clamp(k * error - d * angleRate, -maxForce, maxForce);
            if (bMoves) b.applyTorque(-ax * torque);
            if (aMoves) a.applyTorque(ax * torque);
        }
    }
}

// ---- SpringJoint --------------------------------------------------------------------

SpringJoint::~SpringJoint() {
    if (m_world) m_world->RemoveJoint(this);
}

void SpringJoint::Build(PhysicsWorld&) {
    if (!m_framesCaptured) CaptureFrames();
    m_built = true;
    m_body->m_joints.push_back(this);
    if (Rigidbody* other = ConnectedBody()) other->m_joints.push_back(this);
}

void SpringJoint::Destroy(PhysicsWorld&) {
    if (!m_built) return;
    m_built = false;
    if (m_body) Unlink(m_body->m_joints, this);
    if (Rigidbody* other = ConnectedBody()) Unlink(other->m_joints, this);
}

void SpringJoint::Anchors(Vector3& a, Vector3& b) const {
    const Transform* t = GetTransform();
    a = t->Position() + t->Rotation() * m_framePosA;
    Rigidbody* other = m_connectedBody.Get();
    if (other) {
        const Transform* ot = other->GetTransform();
        b = m_autoConfigure ? ot->Position() + ot->Rotation() * m_framePosB : ot->TransformPoint(m_connectedAnchor);
    } else {
        b = m_autoConfigure ? m_framePosB : m_connectedAnchor;
    }
}

float SpringJoint::CurrentDistance() const {
    if (!m_framesCaptured) return 0.0f;
    Vector3 a, b;
    Anchors(a, b);
    return glm::length(b - a);
}

void SpringJoint::PreStep(float) {
    if (!m_built || !m_body) return;
    Vector3 a, b;
    Anchors(a, b);
    Vector3 delta = b - a;
    float distance = glm::length(delta);
    if (distance < 1e-6f) return;
    Vector3 dir = delta / distance;
    const float lo = std::min(m_minDistance, m_maxDistance), hi = std::max(m_minDistance, m_maxDistance);
    float stretch = distance > hi ? distance - hi : distance < lo ? distance - lo : 0.0f;
    Rigidbody* other = m_connectedBody.Get();
    btRigidBody* own = m_body->Body();
    btRigidBody* ob = other ? other->Body() : nullptr;
    Vector3 va = ToVec(own->getVelocityInLocalPoint(ToBt(a) - own->getCenterOfMassPosition()));
    Vector3 vb = ob ? ToVec(ob->getVelocityInLocalPoint(ToBt(b) - ob->getCenterOfMassPosition())) : Vector3(0.0f);
    float closing = glm::dot(vb - va, dir);
    float magnitude = m_spring * stretch + (stretch != 0.0f ? m_damper * closing : 0.0f);
    if (magnitude == 0.0f) return;
    btVector3 force = ToBt(dir * magnitude);
    // A body asleep at rest is in balance with its spring: leave it asleep.
    if (!m_body->IsKinematic() && own->isActive()) own->applyForce(force, ToBt(a) - own->getCenterOfMassPosition());
    if (ob && !other->IsKinematic() && ob->isActive()) ob->applyForce(-force, ToBt(b) - ob->getCenterOfMassPosition());
}

}  // namespace Engine
