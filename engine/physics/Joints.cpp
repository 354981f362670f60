/*
 * Implements two kinds of joint between a body and either another body or the world. CaptureFrames
 * records where the joint sits in both at the current pose, and Build and Destroy connect the
 * joint to the physics world and the bodies' joint lists. ConfigurableJoint wraps a Bullet
 * six-axis constraint and sets up its angular drives in PreStep. SpringJoint has no constraint:
 * its PreStep computes a force and applies it to the bodies. Setters either update the live
 * constraint, wake the bodies or ask the world for a rebuild through JointChanged.
 */
#include "engine/physics/Joints.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/PhysicsRegistration.h"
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
// Locked axes and limits correct this share of their error per step: Bullet's
// 0.2 lets a standing rag-doll's joints stretch by centimetres.
constexpr float kStopErp = 0.8f;
// Beyond this the middle Euler axis nears its gimbal lock (90 degrees).
constexpr float kWideLimit = 85.0f;
constexpr float kRadToDeg = 57.29577951308232f;

// Brings an angle into -pi to pi, so a drive turns the short way round: 3.5 becomes about -2.78.
float WrapPi(float a) {
    while (a > kPi) a -= 2.0f * kPi;
    while (a < -kPi) a += 2.0f * kPi;
    return a;
}

std::string PathOf(const Component* c) {
    return c->GetGameObject() ? c->GetGameObject()->Path() : std::string("?");
}

// Has to use the same order as the constraint, or the result cannot be compared with its angles.
// The default branch serves RO_ZYX.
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
    if (m_world) PhysicsRegistration::RemoveJoint(*m_world, this);
}

void Joint::OnEnable() {
    // Looked up on each enable, before registration, because Build reads m_body without a check.
    m_body = GetGameObject()->GetComponent<Rigidbody>();
    if (!m_body) {
        Log::Error("{} on '{}' needs a Rigidbody on the same object; it does nothing", TypeName(), PathOf(this));
        return;
    }
    if (PhysicsWorld* world = PhysicsWorld::Current()) PhysicsRegistration::AddJoint(*world, this);
    else Log::Warning("{} on '{}' enabled without a physics world; it stays inert", TypeName(), PathOf(this));
}

void Joint::OnDisable() {
    if (m_world) PhysicsRegistration::RemoveJoint(*m_world, this);
}

// Forgets the captured frames, so the next Build takes the pose of that moment as the new rest
// pose. Changes that should keep the rest pose call JointChanged directly.
void Joint::MarkDirty() {
    m_framesCaptured = false;
    if (m_world) PhysicsRegistration::JointChanged(*m_world, this);
}

void Joint::SetConnectedBody(Rigidbody* body) {
    // A null body stands for the world.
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
    // Compares the squared length, so the limit is a length of 1e-6. The axis is stored as given
    // and normalized in FrameBasis, which could not do that with a zero vector.
    if (glm::dot(axis, axis) < 1e-12f) {
        Log::Error("{} on '{}': the axis must not be zero; keeping the old one", TypeName(), PathOf(this));
        return;
    }
    m_axis = axis;
    MarkDirty();
}

void Joint::SetEnableCollision(bool enable) {
    // The flag is read when the joint is built, so a rebuild is needed, but the captured frames
    // stay.
    m_enableCollision = enable;
    if (m_world) PhysicsRegistration::JointChanged(*m_world, this);
}

// Stores the anchor and the joint axes relative to both bodies. Both sides get the same world
// orientation, so the relative rotation at the moment of capture is zero and later angles are
// measured from this pose.
void Joint::CaptureFrames() {
    const Transform* t = GetTransform();
    const Vector3 pos = t->Position();
    const Quaternion rot = t->Rotation();
    const Vector3 worldAnchor = t->TransformPoint(m_anchor);
    // Offsets are kept as rotation and translation only, the form a rigid body frame takes.
    m_framePosA = glm::inverse(rot) * (worldAnchor - pos);
    Quaternion basis(1.0f, 0.0f, 0.0f, 0.0f);
    if (auto* cj = dynamic_cast<ConfigurableJoint*>(this)) basis = cj->FrameBasis();
    // Axes given in world space ignore the object's rotation; otherwise they turn with it.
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
        // With automatic configuration both anchors meet at the current spot. Otherwise the
        // connected anchor may lie elsewhere, and the joint starts with that separation.
        Vector3 target = m_autoConfigure ? worldAnchor : ot->TransformPoint(m_connectedAnchor);
        if (m_autoConfigure) m_connectedAnchor = ot->InverseTransformPoint(worldAnchor);
        m_framePosB = glm::inverse(orot) * (target - opos);
        m_frameRotB = glm::normalize(glm::inverse(orot) * worldFrame);
    } else {
        if (m_autoConfigure) m_connectedAnchor = worldAnchor;
        // Without a connected body the second frame is given directly in world space.
        m_framePosB = m_connectedAnchor;
        m_frameRotB = worldFrame;
    }
    m_framesCaptured = true;
}

// ---- ConfigurableJoint ------------------------------------------------------------

ConfigurableJoint::ConfigurableJoint() = default;
ConfigurableJoint::~ConfigurableJoint() {
    // Done here as well as in ~Joint, because the derived part of the object is already gone when
    // the base destructor runs.
    if (m_world) PhysicsRegistration::RemoveJoint(*m_world, this);
}

// Builds a right-angled basis with the axis as X. The secondary axis only fixes the plane and need
// not be perpendicular: axis (1, 0, 0) with secondary (0, 1, 0) or (1, 1, 0) gives the identity.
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

// Axis is 0 to 2. Linear motion has no part in the choice of the rotate order, so the live
// constraint is updated without a rebuild.
void ConfigurableJoint::SetLinear(int axis, ConfigurableJointMotion motion) {
    m_linear[axis] = motion;
    ApplyLimits();
}

void ConfigurableJoint::SetAngular(int axis, ConfigurableJointMotion motion) {
    m_angular[axis] = motion;
    // The rotate order depends on which axes move most.
    if (m_world) PhysicsRegistration::JointChanged(*m_world, this);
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
    // The range of this axis helps to choose the rotate order and the rebased mode in Build, so
    // new limits alone would not do.
    if (m_world) PhysicsRegistration::JointChanged(*m_world, this);
}
void ConfigurableJoint::SetAngularZLimit(const SoftJointLimit& limit) {
    m_limitZ = limit;
    if (m_world) PhysicsRegistration::JointChanged(*m_world, this);
}

void ConfigurableJoint::SetAngularXDrive(const JointDrive& drive) {
    // Setting the same drive again every frame must not keep the bodies awake. No rebuild is
    // needed, as PreStep reads the drive on each step.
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

// A sleeping body is not simulated, so it would not react to a new drive or target.
void ConfigurableJoint::WakeBodies() {
    if (!m_constraint) return;
    m_constraint->getRigidBodyA().activate(true);
    m_constraint->getRigidBodyB().activate(true);
}

Vector3 ConfigurableJoint::CurrentAngles() const {
    if (!m_constraint) return Vector3(0.0f);
    // Rebased frames are reset on each step and Bullet's own angles then start near zero, so the
    // real ones come from the frame as built.
    if (m_rebased) return AnglesOf(RelativeRotation()) * kRadToDeg;
    // Bullet returns cached angles; this brings them up to the bodies' current pose.
    m_constraint->calculateTransforms();
    return Vector3(m_constraint->getAngle(0), m_constraint->getAngle(1), m_constraint->getAngle(2)) * kRadToDeg;
}

btMatrix3x3 ConfigurableJoint::RelativeRotation() const {
    // The connected frame and this body's frame as built, in world space.
    const btRigidBody& a = m_constraint->getRigidBodyA();
    const btRigidBody& b = m_constraint->getRigidBodyB();
    const btMatrix3x3 frameA = a.getCenterOfMassTransform().getBasis() * m_constraint->getFrameOffsetA().getBasis();
    // Uses m_ownFrame and not the constraint's frame B, which Rebase overwrites. Frame A keeps its
    // orientation, so it can be read from the constraint.
    const btMatrix3x3 frameB = b.getCenterOfMassTransform().getBasis() * m_ownFrame.getBasis();
    return frameA.transpose() * frameB;
}

Vector3 ConfigurableJoint::AnglesOf(const btMatrix3x3& rotation) const {
    // Angles in the drive's sign convention that keep growing past 90
    // degrees: the rotation vector, its direction read through the Euler
    // decomposition of a small step along it.
    btQuaternion q;
    rotation.getRotation(q);
    // Both signs mean the same rotation; the one with w at or above zero has an angle of at most
    // pi.
    if (q.w() < 0.0f) q = -q;
    const btScalar angle = q.getAngle();
    // Close to no rotation the axis is not well defined, and the angles are zero anyway.
    if (angle < 1e-6f) return Vector3(0.0f);
    const btVector3 axis = q.getAxis();
    constexpr btScalar kProbe = 0.01f;
    btVector3 euler;
    ToEuler(m_rotateOrder, btMatrix3x3(btQuaternion(axis, kProbe)), euler);
    // A turn of 2 rad is probed as 0.01 rad about the same axis, and the small angles are
    // multiplied by 200. The probe stays far from gimbal lock however large the turn is.
    return ToVec(euler * (angle / kProbe));
}

void ConfigurableJoint::ApplyLimits() {
    // Before Build the settings just wait in the fields; Build calls this method once the
    // constraint exists.
    if (!m_constraint) return;
    btGeneric6DofSpring2Constraint& c = *m_constraint;
    for (int i = 0; i < 3; ++i) {
        float l = std::abs(m_linearLimit.limit);
        switch (m_linear[i]) {
            case ConfigurableJointMotion::Locked: c.setLimit(i, 0.0f, 0.0f); break;
            case ConfigurableJointMotion::Limited: c.setLimit(i, -l, l); break;
            // Bullet reads a lower limit above the upper one as a free axis, and equal limits as a
            // locked one.
            case ConfigurableJointMotion::Free: c.setLimit(i, 1.0f, -1.0f); break;
        }
    }
    for (int i = 0; i < 6; ++i) {
        c.setParam(BT_CONSTRAINT_STOP_ERP, kStopErp, i);
        c.setParam(BT_CONSTRAINT_STOP_CFM, 0.0f, i);
    }
    if (m_rebased) return;  // PreStep sets the angular limits around the current pose
    // Stops 0.02 rad short of the gimbal lock, at about 88.9 degrees.
    const float middleCap = 0.5f * kPi - 0.02f;
    for (int i = 0; i < 3; ++i) {
        float lo = 0.0f, hi = 0.0f, bounce = 0.0f;
        if (i == 0) {
            // The two X limits are accepted in either order: low 30 and high -20 still allow -20
            // to 30 degrees.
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
    // Frames from an earlier Build are reused unless MarkDirty dropped them, so a rebuild does not
    // turn the current pose into the rest pose.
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
    // Ties keep Y in the middle. With X from -20 to 70 (range 90), Y limit 40 (range 80) and Z
    // locked (range 0), Z wins and the order is RO_XZY.
    int middle = 1;
    if (range(0) < range(middle)) middle = 0;
    if (range(2) < range(middle)) middle = 2;
    // The middle letter of the order names the chosen axis. The rebased mode below needs a
    // smallest range above 170 degrees, so one narrow or locked axis is enough to avoid it.
    m_rotateOrder = middle == 1 ? RO_XYZ : middle == 0 ? RO_YXZ : RO_XZY;
    // When even the axis of least motion may turn past the gimbal lock, the
    // frames are re-centred on the current pose every step, so the Euler
    // angles the solver sees stay small (a quaternion drive and limits).
    m_rebased = range(middle) > 2.0f * kWideLimit;

    btTransform inOwn = m_body->BodyFrame(m_framePosA, m_frameRotA);
    // Kept apart because Rebase changes the frame inside the constraint, while all angles are
    // measured from this one.
    m_ownFrame = inOwn;
    if (otherBody) {
        btTransform inOther = otherBody->BodyFrame(m_framePosB, m_frameRotB);
        // The connected body is A and this joint's own body is B. RelativeRotation, Rebase and the
        // torque signs in PreStep depend on that order.
        m_constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*otherBody->Body(), *own, inOther, inOwn,
                                                                        static_cast<RotateOrder>(m_rotateOrder));
    } else {
        m_constraint =
            std::make_unique<btGeneric6DofSpring2Constraint>(*own, inOwn, static_cast<RotateOrder>(m_rotateOrder));
        // The constructor for one body derives the world frame from the body's current pose. The
        // captured frame replaces it, so a rebuild after the body has moved keeps the old rest
        // pose.
        m_constraint->setFrames(ToBt(m_framePosB, m_frameRotB), inOwn);
    }
    for (int i = 3; i < 6; ++i) {
        m_constraint->setParam(BT_CONSTRAINT_ERP, 1.0f, i);
        // With the servo off the motors follow a plain target velocity, which PreStep works out.
        m_constraint->setServo(i, false);
    }
    ApplyLimits();
    int iterations = m_body->IterationCount();
    if (otherBody) iterations = std::max(iterations, otherBody->IterationCount());
    // The override can only raise the count for this joint; a smaller request leaves the world's
    // setting in force.
    if (iterations > world.SolverIterations()) m_constraint->setOverrideNumSolverIterations(iterations);
    // The second argument turns off collisions between the two linked bodies.
    world.Bullet().addConstraint(m_constraint.get(), !m_enableCollision);
    // Both bodies list the joint, and Destroy has to take it off both lists.
    m_body->m_joints.push_back(this);
    if (otherBody) otherBody->m_joints.push_back(this);
    WakeBodies();
}

void ConfigurableJoint::Destroy(PhysicsWorld& world) {
    if (!m_constraint) return;
    // The world holds a plain pointer to the constraint, so it must let go before the constraint
    // is freed.
    world.Bullet().removeConstraint(m_constraint.get());
    m_constraint.reset();
    if (m_body) Unlink(m_body->m_joints, this);
    if (Rigidbody* other = ConnectedBody()) Unlink(other->m_joints, this);
}

void ConfigurableJoint::Rebase() {
    btGeneric6DofSpring2Constraint& c = *m_constraint;
    const btMatrix3x3 relative = RelativeRotation();
    // This body's frame turned back by the current relative rotation: the
    // two frames coincide now, the linear axes stay on the connected frame.
    btTransform own = m_ownFrame;
    // The new world frame of B is frameA * relative * relative^T, which is frameA.
    own.setBasis(m_ownFrame.getBasis() * relative.transpose());
    c.setFrames(c.getFrameOffsetA(), own);
    // Limits about the current pose, to first order.
    const Vector3 now = AnglesOf(relative);
    for (int i = 0; i < 3; ++i) {
        float lo = 0.0f, hi = 0.0f;
        if (i == 0) {
            lo = std::min(m_lowX.limit, m_highX.limit) * kDegToRad;
            hi = std::max(m_lowX.limit, m_highX.limit) * kDegToRad;
        } else {
            hi = std::abs((i == 1 ? m_limitY : m_limitZ).limit) * kDegToRad;
            lo = -hi;
        }
        // A locked axis has range 0 and would have kept Build from choosing the rebased mode, so
        // what is left for the other branch is a free axis.
        if (m_angular[i] == ConfigurableJointMotion::Limited) {
            // Bullet wraps limits into +-pi: keep the window inside it.
            const float low = std::max(lo - now[i], -kPi + 0.01f);
            // With limits of +-100 degrees and the joint at 90, the window is -179.4 to 10. At 110
            // it is -179.4 to -10, which excludes the current pose and pushes the joint back.
            const float high = std::min(hi - now[i], kPi - 0.01f);
            // Sorted, because a lower value above the upper one would free the axis.
            c.setLimit(3 + i, std::min(low, high), std::max(low, high));
        }
        else
            c.setLimit(3 + i, 1.0f, -1.0f);
    }
    // The axes and angles are cached, and PreStep reads the axes right after this.
    c.calculateTransforms();
}

// Sets the three angular drives for the coming step. Each one becomes either a softened velocity
// motor or a plain torque, depending on its strength against the inertia it turns. The step dt
// must be positive, since it is used as a divisor.
void ConfigurableJoint::PreStep(float dt) {
    if (!m_constraint) return;
    btGeneric6DofSpring2Constraint& c = *m_constraint;
    // The relative rotation the drives aim for, in the joint frame.
    btMatrix3x3 target(ToBt(glm::inverse(m_targetRotation)));
    btVector3 targetAngles;
    if (m_rebased) {
        // From the current pose to the target, as angles about the frame axes.
        const btMatrix3x3 toTarget = target * RelativeRotation().transpose();
        Rebase();
        targetAngles = ToBt(AnglesOf(toTarget));
    } else {
        c.calculateTransforms();
        ToEuler(m_rotateOrder, target, targetAngles);
    }

    btRigidBody& a = c.getRigidBodyA();
    btRigidBody& b = c.getRigidBodyB();
    const btMatrix3x3& invA = a.getInvInertiaTensorWorld();
    const btMatrix3x3& invB = b.getInvInertiaTensorWorld();
    // An inverse mass of zero marks a static or kinematic body, which takes no torque and adds
    // nothing to the inertia below.
    const bool aMoves = a.getInvMass() > 0.0f;
    const bool bMoves = b.getInvMass() > 0.0f;
    for (int i = 0; i < 3; ++i) {
        const int axis = 3 + i;
        const JointDrive& drive = i == 0 ? m_driveX : m_driveYZ;
        const float k = std::max(0.0f, drive.positionSpring);
        const float d = std::max(0.0f, drive.positionDamper);
        const float maxForce = std::min(std::max(0.0f, drive.maximumForce), kMaxMotorForce);
        if (m_angular[i] == ConfigurableJointMotion::Locked || (k <= 0.0f && d <= 0.0f) || maxForce <= 0.0f) {
            // Switched off explicitly, since the motor may still be on from an earlier step.
            c.enableMotor(axis, false);
            continue;
        }
        const btVector3 ax = c.getAxis(i);
        // Inverse inertia about this axis, summed over the bodies that can turn: 2 and 2 make 4,
        // so meff is 0.25.
        const float invI = (aMoves ? ax.dot(invA * ax) : 0.0f) + (bMoves ? ax.dot(invB * ax) : 0.0f);
        // Stops the division below when neither body can turn about the axis. The negated form
        // also catches NaN.
        if (!(invI > 1e-12f)) {
            c.enableMotor(axis, false);
            continue;
        }
        const float meff = 1.0f / invI;
        // A target of 170 degrees seen from -170 differs by 340, wrapped to -20. In rebased mode
        // the angles are already the difference to the target.
        const float error = m_rebased ? targetAngles[i] : WrapPi(targetAngles[i] - c.getAngle(i));
        const float denom = k * dt + d;
        // With meff 0.1, spring 100, damper 10 and dt 0.02, denom is 12 and cfm about 0.42, so the
        // motor is used; an error of 0.5 rad asks for about 4.2 rad/s. A spring of 10 and damper
        // of 1 give a cfm of about 4.2 and take the torque branch.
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
            // Joint angles grow when B turns about -ax relative to A, hence the minus here and in
            // the torque on B. The bodies get equal and opposite torques, limited by the drive's
            // maximum force.
            const float angleRate = -(b.getAngularVelocity() - a.getAngularVelocity()).dot(ax);
            float torque = std::clamp(k * error - d * angleRate, -maxForce, maxForce);
            if (bMoves) b.applyTorque(-ax * torque);
            if (aMoves) a.applyTorque(ax * torque);
        }
    }
}

// ---- SpringJoint --------------------------------------------------------------------

SpringJoint::~SpringJoint() {
    if (m_world) PhysicsRegistration::RemoveJoint(*m_world, this);
}

void SpringJoint::Build(PhysicsWorld&) {
    if (!m_framesCaptured) CaptureFrames();
    // Marks the joint as active for PreStep and Destroy, as there is no constraint pointer to
    // test.
    m_built = true;
    m_body->m_joints.push_back(this);
    if (Rigidbody* other = ConnectedBody()) {
        other->m_joints.push_back(this);
        // Remembered so that Destroy takes back just what was set here, even if m_enableCollision
        // has changed in between.
        m_ignoring = !m_enableCollision;
        if (m_ignoring) IgnorePair(other, true);
    }
}

void SpringJoint::Destroy(PhysicsWorld&) {
    // A second call must not unlink or restore collisions again.
    if (!m_built) return;
    m_built = false;
    if (m_body) Unlink(m_body->m_joints, this);
    if (Rigidbody* other = ConnectedBody()) {
        Unlink(other->m_joints, this);
        if (m_ignoring) IgnorePair(other, false);
    }
    m_ignoring = false;
}

void SpringJoint::IgnorePair(Rigidbody* other, bool ignore) {
    btRigidBody* a = m_body ? m_body->Body() : nullptr;
    btRigidBody* b = other->Body();
    if (!a || !b) return;
    // Set on both bodies, so the pair is skipped whichever of them is asked.
    a->setIgnoreCollisionCheck(b, ignore);
    b->setIgnoreCollisionCheck(a, ignore);
}

// Gives both ends in world space at the current pose. With automatic configuration the connected
// end comes from the captured frame; otherwise it is read from m_connectedAnchor on each call.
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
    // No anchors are known before the first Build, so the distance is reported as zero.
    if (!m_framesCaptured) return 0.0f;
    Vector3 a, b;
    Anchors(a, b);
    return glm::length(b - a);
}

void SpringJoint::PreStep(float dt) {
    if (!m_built || !m_body) return;
    Vector3 a, b;
    Anchors(a, b);
    Vector3 delta = b - a;
    float distance = glm::length(delta);
    // When the ends coincide there is no direction to pull along.
    if (distance < 1e-6f) return;
    Vector3 dir = delta / distance;
    const float lo = std::min(m_minDistance, m_maxDistance), hi = std::max(m_minDistance, m_maxDistance);
    // Signed distance outside the allowed range. For 1 to 2, a distance of 2.5 gives 0.5, 0.4
    // gives -0.6 and 1.5 gives 0. Inside the range the spring is slack and the damper does not act
    // either.
    float stretch = distance > hi ? distance - hi : distance < lo ? distance - lo : 0.0f;
    if (stretch == 0.0f) return;
    Rigidbody* other = m_connectedBody.Get();
    btRigidBody* own = m_body->Body();
    btRigidBody* ob = other ? other->Body() : nullptr;
    const bool ownMoves = !m_body->IsKinematic();
    const bool otherMoves = ob && !other->IsKinematic();
    // A body asleep in balance with its spring stays asleep until the other end moves.
    auto moving = [](const btRigidBody* body) {
        return body && body->isActive() &&
               (body->getLinearVelocity().length2() > 1e-8f || body->getAngularVelocity().length2() > 1e-8f);
    };
    if (ownMoves && !own->isActive() && moving(ob)) own->activate(true);
    if (otherMoves && !ob->isActive() && moving(own)) ob->activate(true);
    // With both ends asleep there is nothing to push, and the spring leaves them resting.
    if (!own->isActive() && !(ob && ob->isActive())) return;

    // Bullet takes the point of attack relative to the centre of mass.
    const btVector3 ra = ToBt(a) - own->getCenterOfMassPosition();
    const btVector3 rb = ob ? ToBt(b) - ob->getCenterOfMassPosition() : btVector3(0, 0, 0);
    const float h = dt > 0.0f ? dt : 0.02f;
    // Point velocities after this step's gravity and forces, so the implicit
    // step below rests exactly where Hooke's law balances them.
    auto predicted = [h](const btRigidBody* body, const btVector3& r) {
        return ToVec(body->getVelocityInLocalPoint(r) +
                     h * (body->getGravity() + body->getTotalForce() * body->getInvMass()));
    };
    // Bodies that do not respond to forces keep their plain point velocity; the world end has
    // none.
    Vector3 va = ownMoves ? predicted(own, ra) : ToVec(own->getVelocityInLocalPoint(ra));
    Vector3 vb = !ob ? Vector3(0.0f) : otherMoves ? predicted(ob, rb) : ToVec(ob->getVelocityInLocalPoint(rb));
    const float rate = glm::dot(vb - va, dir);  // how fast the distance grows
    // Implicit (backward Euler) spring-damper along the line: stable for any
    // stiffness, where explicit forces blow up once sqrt(k / m) dt > 2.
    const btVector3 n = ToBt(dir);
    float invMass = 0.0f;
    // How easily the anchor gives way along the line: the inverse mass plus the share from turning
    // about the centre of mass. A lever arm parallel to the line adds no turning part.
    if (ownMoves) invMass += own->getInvMass() + ra.cross(n).dot(own->getInvInertiaTensorWorld() * ra.cross(n));
    if (otherMoves) invMass += ob->getInvMass() + rb.cross(n).dot(ob->getInvInertiaTensorWorld() * rb.cross(n));
    if (!(invMass > 0.0f)) return;
    const float soft = m_damper + h * m_spring;
    // Solves F = k (x + h v') + d v' with v' = v - h F invMass for F. For spring 100, damper 2, h
    // 0.02, stretch 0.5, rate 0 and invMass 1, soft is 4 and the force 50 / 1.08, about 46.3.
    const float magnitude = (m_spring * stretch + soft * rate) / (1.0f + h * soft * invMass);
    btVector3 force = n * magnitude;
    // The direction runs from this body to the other end, so a positive force pulls the ends
    // together and a negative one pushes them apart. Sleeping bodies get no force.
    if (ownMoves && own->isActive()) own->applyForce(force, ra);
    if (otherMoves && ob->isActive()) ob->applyForce(-force, rb);
}

}  // namespace Engine
