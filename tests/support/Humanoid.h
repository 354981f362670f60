#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Joints.h"
#include "engine/physics/Rigidbody.h"

namespace Engine {
class GameObject;
class PhysicsWorld;
}  // namespace Engine

namespace TestSupport {

// A hero-sized active rag-doll: 15 bodies (70 kg, 1.8 m) joined by 14
// configurable joints with the rig's drives, standing on a 6 m platform
// whose top is y = 0, with the rig's stabiliser (a kinematic body kept on the
// pelvis whose joint's angular drives hold it upright). Shared by the rig
// tests and the physics benchmark, which also builds it in bare Bullet.
struct HumanoidPart {
    const char* name;
    int parent;              // index, -1 for the pelvis
    Engine::Vector3 center;  // world position at build time (all parts unrotated)
    Engine::Vector3 size;    // box size, or capsule radius (x) and end-to-end length (y)
    bool capsule;
    float mass;
    float spring, maxTorque;  // angular drive (damper: 5 % of the spring)
    float swing;              // degrees: X limit +-1.5 swing, Y and Z +-0.5 swing
};
const std::vector<HumanoidPart>& HumanoidParts();
constexpr int kPelvis = 0;
constexpr int kChest = 1;

// Where a joint sits: the top of the child part, in the child's and in the
// parent's space (both unrotated at build time).
Engine::Vector3 JointAnchorInChild(const HumanoidPart& part);
Engine::Vector3 JointAnchorInParent(const HumanoidPart& part);

enum class HumanoidPose { Standing, Crouched };
// Drive target of a part's joint (identity for the pelvis and when standing).
Engine::Quaternion HumanoidTarget(HumanoidPose pose, int part);

struct HumanoidSettings {
    // Iterations of every body (position + velocity): the cheapest count at
    // which it stands within the rig tests' tolerances (bench_physics).
    int solverIterations = 12;
    int velocityIterations = 0;
    bool stabilizer = true;
    Engine::JointDrive stabilizerDrive{3000.0f, 300.0f, 1500.0f};
    Engine::CollisionDetectionMode collisionDetection = Engine::CollisionDetectionMode::ContinuousDynamic;
    float maxDepenetrationVelocity = 5.0f;
};

struct BodyPose {
    Engine::Vector3 position{0.0f};
    Engine::Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// What standing well means, over the samples since the last Reset.
struct HumanoidQuality {
    float maxTiltDegrees = 0.0f;        // chest up against world up
    float meanPoseErrorDegrees = 0.0f;  // joints against their drive targets
    float driftMetres = 0.0f;           // pelvis, horizontally from where it started
    float footSinkMetres = 0.0f;        // lowest foot corner below the platform top
    float jointStretchMetres = 0.0f;    // largest gap between a joint's two anchors
};

// Measures any copy of the humanoid from its part poses (index-aligned with HumanoidParts()).
class HumanoidMeter {
public:
    void Reset(const BodyPose* poses);
    void Sample(const BodyPose* poses, HumanoidPose pose);
    HumanoidQuality Result() const;

private:
    HumanoidQuality m_quality{};
    Engine::Vector3 m_start{0.0f};
    double m_errorSum = 0.0;
    long m_errorCount = 0;
};

class Humanoid {
public:
    // Builds the platform and the rag-doll in the current world.
    explicit Humanoid(const HumanoidSettings& settings = {});

    void SetPose(HumanoidPose pose);
    HumanoidPose Pose() const { return m_pose; }
    // One fixed step as the rig runs it: targets and stabiliser, then the step.
    void Step(Engine::PhysicsWorld& physics, float dt = 0.02f);
    // Restarts the quality figures from the current pose.
    void ResetMeter();
    HumanoidQuality Quality() const { return m_meter.Result(); }

    Engine::Rigidbody* Pelvis() const { return bodies[kPelvis]; }
    std::vector<Engine::Rigidbody*> bodies;            // index-aligned with HumanoidParts()
    std::vector<Engine::ConfigurableJoint*> joints;    // joints[i - 1] holds part i
    Engine::Rigidbody* stabilizer = nullptr;
    Engine::ConfigurableJoint* stabilizerJoint = nullptr;

private:
    void Poses();
    HumanoidPose m_pose = HumanoidPose::Standing;
    HumanoidMeter m_meter;
    std::vector<BodyPose> m_poses;
};

}  // namespace TestSupport
