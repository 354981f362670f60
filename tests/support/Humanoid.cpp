/*
 * Builds a 15-part rag-doll from one table of parts and measures how well a copy of it stands. The
 * constructor turns each row into a body, a collider and, below the pelvis, a joint; the meter
 * uses the same rows to work out anchors and target rotations from bare poses. Humanoid::Step
 * moves the stabiliser, steps the physics, copies the body poses into m_poses and passes them to
 * the meter. Row order ties it together: parent indices, bodies and poses all follow it.
 */
#include "tests/support/Humanoid.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"

namespace TestSupport {

using namespace Engine;

namespace {

// Radians per degree: multiply to get radians, divide to get degrees.
constexpr float kDeg = 0.017453292519943295f;

// Takes the absolute dot product because q and -q are the same rotation. The cap at 1 keeps
// rounding from pushing acos out of its domain, which would give NaN and spoil the error sum. A
// dot of 0.9239 gives 22.5 degrees, doubled to 45.
float AngleDegrees(const Quaternion& a, const Quaternion& b) {
    const float d = std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
    return 2.0f * std::acos(d) / kDeg;
}

// Row numbers of Foot.L and Foot.R in HumanoidParts(); they must follow if rows are added or
// moved.
bool IsFoot(int part) { return part == 11 || part == 14; }

}  // namespace

// A parent's row must come before its children's, since the constructor looks the parent up among
// the objects already built. kPelvis, kChest and IsFoot also depend on the row numbers.
const std::vector<HumanoidPart>& HumanoidParts() {
    // Heights for a 1.8 m hero whose soles rest on y = 0. Feet and shins
    // carry more of the 70 kg than a real body's: an iterative solver holds a
    // chain well only when light bodies do not carry much heavier ones.
    static const std::vector<HumanoidPart> parts = {
        {"Pelvis", -1, {0, 1.00f, 0}, {0.32f, 0.20f, 0.20f}, false, 11.0f, 0, 0, 0},
        {"Chest", 0, {0, 1.30f, 0}, {0.36f, 0.40f, 0.22f}, false, 12.0f, 2400, 400, 40},
        {"Head", 1, {0, 1.65f, 0}, {0.11f, 0.24f, 0}, true, 5.0f, 600, 100, 40},
        {"UpperArm.L", 1, {-0.25f, 1.32f, 0}, {0.05f, 0.30f, 0}, true, 2.5f, 800, 150, 80},
        {"ForeArm.L", 3, {-0.25f, 1.04f, 0}, {0.04f, 0.26f, 0}, true, 1.5f, 400, 80, 70},
        {"Hand.L", 4, {-0.25f, 0.85f, 0}, {0.08f, 0.12f, 0.04f}, false, 0.5f, 120, 30, 40},
        {"UpperArm.R", 1, {0.25f, 1.32f, 0}, {0.05f, 0.30f, 0}, true, 2.5f, 800, 150, 80},
        {"ForeArm.R", 6, {0.25f, 1.04f, 0}, {0.04f, 0.26f, 0}, true, 1.5f, 400, 80, 70},
        {"Hand.R", 7, {0.25f, 0.85f, 0}, {0.08f, 0.12f, 0.04f}, false, 0.5f, 120, 30, 40},
        {"Thigh.L", 0, {-0.10f, 0.70f, 0}, {0.07f, 0.42f, 0}, true, 8.5f, 3200, 600, 60},
        {"Shin.L", 9, {-0.10f, 0.30f, 0}, {0.05f, 0.40f, 0}, true, 5.0f, 3200, 600, 60},
        {"Foot.L", 10, {-0.10f, 0.04f, 0.05f}, {0.10f, 0.08f, 0.24f}, false, 3.0f, 1600, 300, 30},
        {"Thigh.R", 0, {0.10f, 0.70f, 0}, {0.07f, 0.42f, 0}, true, 8.5f, 3200, 600, 60},
        {"Shin.R", 12, {0.10f, 0.30f, 0}, {0.05f, 0.40f, 0}, true, 5.0f, 3200, 600, 60},
        {"Foot.R", 13, {0.10f, 0.04f, 0.05f}, {0.10f, 0.08f, 0.24f}, false, 3.0f, 1600, 300, 30},
    };
    return parts;
}

Vector3 JointAnchorInChild(const HumanoidPart& part) { return {0.0f, part.size.y * 0.5f, 0.0f}; }

// Plain subtraction is enough because no part is rotated at build time. For Shin.L the height is
// 0.30 + 0.20 - 0.70 = -0.20, so the knee lies 0.20 m below the thigh's centre. The pelvis must
// not be passed: its parent of -1 is no valid index.
Vector3 JointAnchorInParent(const HumanoidPart& part) {
    const HumanoidPart& parent = HumanoidParts()[static_cast<size_t>(part.parent)];
    return part.center + JointAnchorInChild(part) - parent.center;
}

Quaternion HumanoidTarget(HumanoidPose pose, int part) {
    if (pose == HumanoidPose::Standing) return Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
    // Crouched: thighs 45 degrees forward, knees bent 80, feet flat. A joint
    // at rest has its relative rotation at the inverse of the target.
    const std::string_view name = HumanoidParts()[static_cast<size_t>(part)].name;
    // Parts matching none of the prefixes keep zero pitch, so they get the identity. Down one leg
    // the pitches add up to -45 + 80 - 35 = 0, which is what keeps the sole level under an upright
    // pelvis.
    float pitch = 0.0f;
    if (name.starts_with("Thigh")) pitch = -45.0f;
    else if (name.starts_with("Shin")) pitch = 80.0f;
    else if (name.starts_with("Foot")) pitch = -35.0f;
    return glm::inverse(glm::angleAxis(pitch * kDeg, Vector3(1, 0, 0)));
}

// ---- meter ----------------------------------------------------------------------

void HumanoidMeter::Reset(const BodyPose* poses) {
    m_quality = {};
    m_start = poses[kPelvis].position;
    m_errorSum = 0.0;
    m_errorCount = 0;
}

// Expects one pose per row of HumanoidParts(), and a Reset beforehand so that drift has a starting
// point. Apart from the pose error, which is averaged, each figure keeps its worst value.
void HumanoidMeter::Sample(const BodyPose* poses, HumanoidPose pose) {
    const auto& parts = HumanoidParts();
    const Vector3 up = poses[kChest].rotation * Vector3(0, 1, 0);
    // The y of the rotated unit up vector is the cosine of the tilt; the clamp guards acos against
    // rounding.
    const float tilt = std::acos(std::clamp(up.y, -1.0f, 1.0f)) / kDeg;
    m_quality.maxTiltDegrees = std::max(m_quality.maxTiltDegrees, tilt);
    const Vector3 moved = poses[kPelvis].position - m_start;
    m_quality.driftMetres = std::max(m_quality.driftMetres, std::sqrt(moved.x * moved.x + moved.z * moved.z));
    // Starts at 1 because the pelvis has no parent to compare with.
    for (size_t i = 1; i < parts.size(); ++i) {
        const BodyPose& child = poses[i];
        const BodyPose& parent = poses[static_cast<size_t>(parts[i].parent)];
        // The child's rotation seen from its parent, so a lean of the whole body does not count as
        // pose error.
        const Quaternion relative = glm::inverse(parent.rotation) * child.rotation;
        m_errorSum += AngleDegrees(relative, glm::inverse(HumanoidTarget(pose, static_cast<int>(i))));
        ++m_errorCount;
        // The same joint point reached from both sides in world space; the two coincide while the
        // joint holds.
        const Vector3 a = child.position + child.rotation * JointAnchorInChild(parts[i]);
        const Vector3 b = parent.position + parent.rotation * JointAnchorInParent(parts[i]);
        m_quality.jointStretchMetres = std::max(m_quality.jointStretchMetres, glm::length(a - b));
        if (!IsFoot(static_cast<int>(i))) continue;
        const Vector3 half = parts[i].size * 0.5f;
        // The three bits of the corner number choose the signs of x, y and z: corner 5 (binary
        // 101) is +x, -y, +z.
        for (int corner = 0; corner < 8; ++corner) {
            const Vector3 local((corner & 1) ? half.x : -half.x, (corner & 2) ? half.y : -half.y,
                                (corner & 4) ? half.z : -half.z);
            const float y = (child.position + child.rotation * local).y;
            // Only a corner below y = 0 can raise the figure, as it starts at zero: y = -0.004
            // counts as 4 mm.
            m_quality.footSinkMetres = std::max(m_quality.footSinkMetres, -y);
        }
    }
}

HumanoidQuality HumanoidMeter::Result() const {
    HumanoidQuality q = m_quality;
    // The mean runs over joints and samples together, so 50 samples of 14 joints divide by 700.
    // Without samples it is 0 rather than a division by zero.
    q.meanPoseErrorDegrees = m_errorCount ? static_cast<float>(m_errorSum / static_cast<double>(m_errorCount)) : 0.0f;
    return q;
}

// ---- the rag-doll in the engine ---------------------------------------------------

Humanoid::Humanoid(const HumanoidSettings& settings) {
    GameObject* ground = GameObject::Create("Platform");
    // The box is 1 m thick, so a centre at -0.5 puts its top at y = 0, the height footSinkMetres
    // is measured from.
    ground->GetTransform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({6, 1, 6});

    std::vector<GameObject*> objects;
    for (const HumanoidPart& p : HumanoidParts()) {
        GameObject* parent = p.parent >= 0 ? objects[static_cast<size_t>(p.parent)] : nullptr;
        GameObject* go = parent ? GameObject::Create(p.name, parent) : GameObject::Create(p.name);
        go->GetTransform()->SetPosition(p.center);
        if (p.capsule) {
            auto* c = go->AddComponent<CapsuleCollider>();
            c->SetRadius(p.size.x);
            c->SetHeight(p.size.y);
        } else {
            go->AddComponent<BoxCollider>()->SetSize(p.size);
        }
        auto* rb = go->AddComponent<Rigidbody>();
        rb->SetMass(p.mass);
        rb->SetSolverIterations(settings.solverIterations);
        rb->SetSolverVelocityIterations(settings.velocityIterations);
        rb->SetMaxAngularVelocity(1000.0f);
        rb->SetMaxDepenetrationVelocity(settings.maxDepenetrationVelocity);
        rb->SetCollisionDetection(settings.collisionDetection);
        rb->SetNeverSleep(true);
        bodies.push_back(rb);
        objects.push_back(go);
        // The pelvis gets no joint, which is why joints runs one behind bodies.
        if (!parent) continue;
        auto* joint = go->AddComponent<ConfigurableJoint>();
        joint->SetConnectedBody(parent->GetComponent<Rigidbody>());
        joint->SetAnchor(JointAnchorInChild(p));
        joint->SetXMotion(ConfigurableJointMotion::Locked);
        joint->SetYMotion(ConfigurableJointMotion::Locked);
        joint->SetZMotion(ConfigurableJointMotion::Locked);
        joint->SetAngularXMotion(ConfigurableJointMotion::Limited);
        joint->SetAngularYMotion(ConfigurableJointMotion::Limited);
        joint->SetAngularZMotion(ConfigurableJointMotion::Limited);
        // A thigh's swing of 60 gives +-90 degrees about X and +-30 about Y and Z. The crouch has
        // to fit inside: the knee's 80 is within 90 and the foot's 35 within 45.
        joint->SetLowAngularXLimit({-p.swing * 1.5f});
        joint->SetHighAngularXLimit({p.swing * 1.5f});
        joint->SetAngularYLimit({p.swing * 0.5f});
        joint->SetAngularZLimit({p.swing * 0.5f});
        const JointDrive drive{p.spring, p.spring * 0.05f, p.maxTorque};
        joint->SetAngularXDrive(drive);
        joint->SetAngularYZDrive(drive);
        joints.push_back(joint);
    }
    if (settings.stabilizer) {
        // The stabiliser: a kinematic body on the pelvis, its joint on defaults
        // (every axis free) with angular drives toward an upright pose.
        GameObject* go = GameObject::Create("Stabilizer");
        go->GetTransform()->SetPosition(HumanoidParts()[kPelvis].center);
        stabilizer = go->AddComponent<Rigidbody>();
        stabilizer->SetIsKinematic(true);
        stabilizerJoint = go->AddComponent<ConfigurableJoint>();
        stabilizerJoint->SetConnectedBody(bodies[kPelvis]);
        stabilizerJoint->SetAngularXDrive(settings.stabilizerDrive);
        stabilizerJoint->SetAngularYZDrive(settings.stabilizerDrive);
    }
    // Must come before ResetMeter, because Poses writes into m_poses by index.
    m_poses.resize(bodies.size());
    ResetMeter();
}

// The meter judges against the new pose from the next Step on, so the movement into it counts as
// error unless ResetMeter is called afterwards.
void Humanoid::SetPose(HumanoidPose pose) {
    m_pose = pose;
    for (size_t i = 0; i < joints.size(); ++i) joints[i]->SetTargetRotation(HumanoidTarget(pose, static_cast<int>(i + 1)));
}

void Humanoid::Poses() {
    // The simulated poses, read as the bare Bullet twin reads its own (every
    // part is one centred collider, so they are the Transforms' poses too).
    for (size_t i = 0; i < bodies.size(); ++i) {
        const btTransform& t = bodies[i]->Body()->getCenterOfMassTransform();
        const btQuaternion q = t.getRotation();
        // The quaternion constructor here takes w first.
        m_poses[i] = {Vector3(t.getOrigin().x(), t.getOrigin().y(), t.getOrigin().z()),
                      Quaternion(q.w(), q.x(), q.y(), q.z())};
    }
}

void Humanoid::ResetMeter() {
    Poses();
    m_meter.Reset(m_poses.data());
}

void Humanoid::Step(PhysicsWorld& physics, float dt) {
    if (stabilizer) {
        // Following the pelvis before each step leaves the stabiliser no pull on position, only on
        // orientation; the identity rotation is its upright goal.
        stabilizer->MovePosition(Pelvis()->GetTransform()->Position());
        stabilizer->MoveRotation(Quaternion(1, 0, 0, 0));
    }
    physics.Step(dt);
    physics.DeliverEvents();
    Poses();
    m_meter.Sample(m_poses.data(), m_pose);
}

}  // namespace TestSupport
