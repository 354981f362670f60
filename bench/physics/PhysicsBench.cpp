// One physics step of a hero-sized active rag-doll (the shared 15-body
// humanoid, 70 kg, 1.8 m, on its stabiliser), in the engine and in a bare
// Bullet program of the same bodies and settings, measured in the same run.
// Every case runs a fixed 500 steps (10 s) after a 1 s arrival in its pose
// and reports, beside the time per step and heap allocations per step
// (global operator new and Bullet's aligned allocator both counted), how well
// it stood: max torso tilt, mean pose error, horizontal drift, foot sink and
// joint stretch. Arguments: joint and contact iterations, pose (0 standing,
// 1 crouched).
#include <benchmark/benchmark.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <LinearMath/btAlignedAllocator.h>
#include <btBulletDynamicsCommon.h>

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/World.h"
#include "tests/support/CountingAllocator.h"
#include "tests/support/Humanoid.h"

namespace {
// Counts Bullet's allocations and is not lowered by a free, so the difference of two readings is
// the number made between them, not the memory still held.
std::atomic<long> g_bulletAllocations{0};

void* CountingBulletAlloc(size_t size) {
    g_bulletAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}
void CountingBulletFree(void* p) { std::free(p); }

// Before any Bullet object exists.
const bool g_hooked = [] {
    // This initialiser runs ahead of main, so the hook is in place when the first benchmark builds
    // its world.
    btAlignedAllocSetCustom(&CountingBulletAlloc, &CountingBulletFree);
    return true;
}();
}  // namespace

namespace {

using namespace Engine;
using namespace TestSupport;

constexpr int kArrivalSteps = 50;
constexpr int kMeasuredSteps = 500;
// Used for stepping and inside the drive formulas, so another value also changes how soft the bare
// joints are. The 50 Hz clock in EngineHero is the same interval.
constexpr float kDt = 0.02f;
constexpr float kDeg = 0.017453292519943295f;

// The pose is the second argument set by HeroArgs; nonzero means crouched.
HumanoidPose PoseArg(const benchmark::State& state) {
    return state.range(1) ? HumanoidPose::Crouched : HumanoidPose::Standing;
}

// Turns totals over the measured loop into counters, so it runs after the loop, when the iteration
// count is final. Ten allocations in 500 steps read as 0.02, and a drift of 0.03 m reads as 3 cm.
void Report(benchmark::State& state, const HumanoidQuality& q, long allocations, long bulletAllocations) {
    const double steps = static_cast<double>(state.iterations());
    state.counters["allocs_per_step"] = static_cast<double>(allocations) / steps;
    state.counters["bullet_allocs_per_step"] = static_cast<double>(bulletAllocations) / steps;
    state.counters["tilt_deg"] = q.maxTiltDegrees;
    state.counters["pose_err_deg"] = q.meanPoseErrorDegrees;
    state.counters["drift_cm"] = q.driftMetres * 100.0f;
    state.counters["sink_cm"] = q.footSinkMetres * 100.0f;
    state.counters["stretch_cm"] = q.jointStretchMetres * 100.0f;
}

// ---- the engine -------------------------------------------------------------------

struct EngineHero {
    // The world needs the loop and the physics needs the world, so this order must stay.
    // Destruction runs backwards and drops the hero first.
    FrameLoop loop{std::make_unique<SimulatedClock>(50.0)};
    World world{loop};
    Scene* scene = world.CreateScene("Bench", 0);
    PhysicsWorld physics{world};
    std::unique_ptr<Humanoid> hero;

    explicit EngineHero(int iterations) {
        // Static state shared by the whole process: each EngineHero sets it and does not restore
        // it.
        Time::fixedDeltaTime = kDt;
        HumanoidSettings settings;
        settings.solverIterations = iterations;
        settings.velocityIterations = 0;
        physics.SetSolverIterations(iterations);  // the same floor as the bare program
        hero = std::make_unique<Humanoid>(settings);
    }
};

void BM_EngineHeroStep(benchmark::State& state) {
    Log::SetLevel(LogLevel::Off);
    EngineHero h(static_cast<int>(state.range(0)));
    h.hero->SetPose(PoseArg(state));
    for (int i = 0; i < kArrivalSteps; ++i) h.hero->Step(h.physics, kDt);
    // The meter restarts once the hero has settled, so the quality figures leave out the movement
    // into the pose.
    h.hero->ResetMeter();
    const long before = TestSupport::HeapAllocations();
    const long bulletBefore = g_bulletAllocations.load();
    for (auto _ : state) h.hero->Step(h.physics, kDt);
    Report(state, h.hero->Quality(), TestSupport::HeapAllocations() - before, g_bulletAllocations.load() - bulletBefore);
    state.counters["contact_pairs"] = h.physics.TouchingPairCount();
}

// ---- the same rag-doll in bare Bullet ------------------------------------------------------

// Mirrors what the engine builds: the same shapes and margins, masses,
// damping, frames, limits, stop and motor settings, solver flags and
// iteration counts, continuous collision, and the same implicit drive
// update before every step.
struct BareHero {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    // Takes pointers to the four members above, which must therefore be declared before it.
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btGeneric6DofSpring2Constraint>> joints;  // joints[i - 1] holds part i
    // Indexed like joints, with one value per angular axis; Step hands the three to Drive
    // together.
    std::vector<btVector3> driveK, driveD, driveMax;
    btDefaultMotionState stabilizerMotion;
    std::unique_ptr<btRigidBody> stabilizer;
    std::unique_ptr<btGeneric6DofSpring2Constraint> stabilizerJoint;
    std::unique_ptr<btRigidBody> ground;
    HumanoidMeter meter;
    std::vector<BodyPose> poses;
    HumanoidPose pose = HumanoidPose::Standing;

    static btVector3 Bt(const Vector3& v) { return {v.x, v.y, v.z}; }

    explicit BareHero(int iterations) {
        world.setGravity(btVector3(0, -9.81f, 0));
        // Bullet then refreshes bounding boxes for active bodies only, which spares the static
        // ground.
        world.setForceUpdateAllAabbs(false);
        btContactSolverInfo& info = world.getSolverInfo();
        info.m_numIterations = iterations;
        // Or-ed in, so that Bullet's default flags, such as warm starting, stay on.
        info.m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS | SOLVER_ENABLE_FRICTION_DIRECTION_CACHING;
        info.m_erp2 = 0.5f;
        // The engine averages two 0.6 frictions; Bullet multiplies.
        const float friction = std::sqrt(0.6f);

        auto box = [&](const Vector3& size) {
            const btVector3 half = Bt(size * 0.5f);
            auto shape = std::make_unique<btBoxShape>(half);
            // The margin may take at most half of the thinnest half extent. A box 0.1 m thin has a
            // half extent of 0.05 and gets 0.025; the ground, with 0.5, gets the full 0.04.
            shape->setMargin(std::min(0.04f, std::min({half.x(), half.y(), half.z()}) * 0.5f));
            return shape;
        };
        // The ground takes the first slot in shapes, so the shape of bodies[i] is shapes[i + 1].
        shapes.push_back(box({6, 1, 6}));
        btRigidBody::btRigidBodyConstructionInfo groundInfo(0.0f, nullptr, shapes.back().get());
        // The slab is 1 m high, so a centre at -0.5 puts its top face at y = 0.
        groundInfo.m_startWorldTransform.setOrigin(btVector3(0, -0.5f, 0));
        ground = std::make_unique<btRigidBody>(groundInfo);
        // Ground and parts both carry the root, about 0.775, so the product at a contact is 0.6
        // again.
        ground->setFriction(friction);
        world.addRigidBody(ground.get());

        // Bullet multiplies angular velocity by (1 - damping)^dt each step. Solved for damping,
        // this makes that factor 1 / (1 + 0.02 * 0.05), or 1 / 1.001 per step, which gives a
        // damping of about 0.049.
        const float angularDamping = 1.0f - std::pow(1.0f + kDt * 0.05f, -1.0f / kDt);
        // Bodies are added in part order, so a part's index is also its body's index; the joints
        // below look up both ends that way.
        for (const HumanoidPart& p : HumanoidParts()) {
            // Bullet wants the distance between the cap centres, not the full height: a radius of
            // 0.1 and a height of 0.5 give 0.3.
            if (p.capsule) shapes.push_back(std::make_unique<btCapsuleShape>(p.size.x, p.size.y - 2.0f * p.size.x));
            else shapes.push_back(box(p.size));
            btVector3 inertia(0, 0, 0);
            // Without this the inertia stays zero, which Bullet takes as a body that cannot be
            // turned.
            shapes.back()->calculateLocalInertia(p.mass, inertia);
            btRigidBody::btRigidBodyConstructionInfo bodyInfo(p.mass, nullptr, shapes.back().get(), inertia);
            bodyInfo.m_startWorldTransform.setOrigin(Bt(p.center));
            auto body = std::make_unique<btRigidBody>(bodyInfo);
            body->setDamping(0.0f, angularDamping);
            body->setFriction(friction);
            // A body that fell asleep would drop out of the solver's work and make the step look
            // cheaper than it is.
            body->forceActivationState(DISABLE_DEACTIVATION);
            btVector3 lo, hi;
            shapes.back()->getAabb(btTransform::getIdentity(), lo, hi);
            const btVector3 half = (hi - lo) * 0.5f;
            // The swept sphere stays just inside the thinnest direction: a smallest half extent of
            // 0.1 m gives 0.095. The floor of 5 mm keeps it from vanishing on very thin parts.
            const float radius = std::max(0.005f, 0.95f * std::min({half.x(), half.y(), half.z()}));
            body->setCcdSweptSphereRadius(radius);
            // The sweep starts only when a body moves further than this in one step. At 0.095 m
            // and 0.02 s that is 4.75 m/s, so slow parts don't pay for it.
            body->setCcdMotionThreshold(radius);
            world.addRigidBody(body.get());
            bodies.push_back(std::move(body));
        }
        // Part 0 is the pelvis, which has no parent joint; the stabiliser holds it instead.
        for (size_t i = 1; i < HumanoidParts().size(); ++i) {
            const HumanoidPart& p = HumanoidParts()[i];
            // Both frames are unrotated, as are the bodies when built, so the build pose is angle
            // zero on every axis.
            btTransform inParent(btQuaternion::getIdentity(), Bt(JointAnchorInParent(p)));
            btTransform inChild(btQuaternion::getIdentity(), Bt(JointAnchorInChild(p)));
            auto joint = std::make_unique<btGeneric6DofSpring2Constraint>(
                *bodies[static_cast<size_t>(p.parent)], *bodies[i], inParent, inChild, RO_XYZ);
            // Equal limits lock an axis in Bullet, so the anchors stay together and only rotation
            // is left.
            for (int axis = 0; axis < 3; ++axis) joint->setLimit(axis, 0.0f, 0.0f);
            // The range about x is three times as wide as about y and z: a swing of 40 gives 60
            // degrees either way here and 20 on the other two.
            joint->setLimit(3, -1.5f * p.swing * kDeg, 1.5f * p.swing * kDeg);
            joint->setLimit(4, -0.5f * p.swing * kDeg, 0.5f * p.swing * kDeg);
            joint->setLimit(5, -0.5f * p.swing * kDeg, 0.5f * p.swing * kDeg);
            Configure(*joint, iterations);
            // The flag turns off collision between the two joined bodies, whose shapes could
            // otherwise push each other apart at the joint.
            world.addConstraint(joint.get(), true);
            joints.push_back(std::move(joint));
            driveK.emplace_back(p.spring, p.spring, p.spring);
            // Damping is a twentieth of the spring: a spring of 1000 gets 50.
            driveD.emplace_back(p.spring * 0.05f, p.spring * 0.05f, p.spring * 0.05f);
            driveMax.emplace_back(p.maxTorque, p.maxTorque, p.maxTorque);
        }
        // The stabiliser: kinematic, moved onto the pelvis before every step,
        // joined with free axes and angular drives.
        stabilizerMotion.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(HumanoidParts()[0].center)));
        btRigidBody::btRigidBodyConstructionInfo stabInfo(0.0f, &stabilizerMotion, nullptr);
        stabilizer = std::make_unique<btRigidBody>(stabInfo);
        stabilizer->setCollisionFlags(stabilizer->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        stabilizer->forceActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(stabilizer.get());
        stabilizerJoint = std::make_unique<btGeneric6DofSpring2Constraint>(
            *bodies[0], *stabilizer, btTransform::getIdentity(), btTransform::getIdentity(), RO_XYZ);
        // A lower limit above the upper one frees the axis in Bullet, so this joint acts on the
        // pelvis through its motors alone.
        for (int axis = 0; axis < 6; ++axis) stabilizerJoint->setLimit(axis, 1.0f, -1.0f);
        Configure(*stabilizerJoint, iterations);
        world.addConstraint(stabilizerJoint.get(), true);

        // Sized once here, so Poses can overwrite the entries in each step without allocating.
        poses.resize(bodies.size());
        Poses();
        meter.Reset(poses.data());
    }

    static void Configure(btGeneric6DofSpring2Constraint& joint, int iterations) {
        for (int axis = 0; axis < 6; ++axis) {
            joint.setParam(BT_CONSTRAINT_STOP_ERP, 0.8f, axis);
            joint.setParam(BT_CONSTRAINT_STOP_CFM, 0.0f, axis);
        }
        for (int axis = 3; axis < 6; ++axis) {
            joint.setParam(BT_CONSTRAINT_ERP, 1.0f, axis);
            // With the servo off the motor follows the velocity set by Drive and has no target
            // angle of its own.
            joint.setServo(axis, false);
        }
        // At 10 or fewer the joint follows the world's count, which the constructor sets to the
        // same number.
        if (iterations > 10) joint.setOverrideNumSolverIterations(iterations);
    }

    // The implicit spring-damper drive: a velocity motor softened by a CFM.
    static void Drive(btGeneric6DofSpring2Constraint& c, const Quaternion& targetRotation, const btVector3& k,
                      const btVector3& d, const btVector3& maxForce) {
        // Refreshes the axes and angles read below; without it they could be those from before the
        // bodies last moved.
        c.calculateTransforms();
        const Quaternion t = glm::inverse(targetRotation);
        btVector3 targetAngles;
        // Bullet splits the joint's own rotation into angles with this same function, so target
        // and current angles can be subtracted axis by axis.
        btGeneric6DofSpring2Constraint::matrixToEulerXYZ(btMatrix3x3(btQuaternion(t.x, t.y, t.z, t.w)), targetAngles);
        btRigidBody& a = c.getRigidBodyA();
        btRigidBody& b = c.getRigidBodyB();
        for (int i = 0; i < 3; ++i) {
            const btVector3 ax = c.getAxis(i);
            // Sums how easily both bodies turn about this axis. A body of infinite mass adds
            // nothing, so for the stabiliser's joint only the pelvis counts. At least one body
            // must be movable, as the CFM below divides by this sum.
            const float invI = (a.getInvMass() > 0 ? ax.dot(a.getInvInertiaTensorWorld() * ax) : 0.0f) +
                               (b.getInvMass() > 0 ? ax.dot(b.getInvInertiaTensorWorld() * ax) : 0.0f);
            float error = targetAngles[i] - c.getAngle(i);
            // Wraps the error to half a turn either way, so the motor takes the short way round:
            // 350 degrees becomes -10.
            error = std::remainder(error, 2.0f * 3.14159265f);
            // Spring and damping must not both be zero, as this divides. The stabiliser's 3000 and
            // 300 give 3000 * 0.02 + 300 = 360, so an error of 0.1 rad asks for 300 / 360, about
            // 0.83 rad/s.
            const float denom = k[i] * kDt + d[i];
            c.enableMotor(3 + i, true);
            c.setTargetVelocity(3 + i, k[i] * error / denom);
            c.setMaxMotorForce(3 + i, maxForce[i]);
            // A larger denom means a smaller CFM and a harder motor. For the stabiliser, 1 / (0.02
            // * 360) is about 0.139, which is then divided by invI.
            c.setParam(BT_CONSTRAINT_CFM, (1.0f / invI) / (kDt * denom), 3 + i);
        }
    }

    void SetPose(HumanoidPose p) { pose = p; }

    void Poses() {
        for (size_t i = 0; i < bodies.size(); ++i) {
            const btTransform& t = bodies[i]->getCenterOfMassTransform();
            const btQuaternion q = t.getRotation();
            // Bullet keeps w last, while the glm constructor takes it first.
            poses[i] = {Vector3(t.getOrigin().x(), t.getOrigin().y(), t.getOrigin().z()),
                        Quaternion(q.w(), q.x(), q.y(), q.z())};
        }
    }

    void Step() {
        stabilizerMotion.setWorldTransform(
            btTransform(btQuaternion::getIdentity(), bodies[0]->getCenterOfMassPosition()));
        // Motor speed and softness are worked out anew in each step, because the angles and the
        // inertia about each axis change as the parts move.
        for (size_t i = 0; i < joints.size(); ++i)
            Drive(*joints[i], HumanoidTarget(pose, static_cast<int>(i + 1)), driveK[i], driveD[i], driveMax[i]);
        // The target is no rotation against an unrotated stabiliser, so this drive pulls the
        // pelvis upright, with at most 1500 of torque per axis.
        Drive(*stabilizerJoint, Quaternion(1, 0, 0, 0), btVector3(3000, 3000, 3000), btVector3(300, 300, 300),
              btVector3(1500, 1500, 1500));
        // With zero substeps allowed, Bullet takes exactly one step of the given length and keeps
        // no leftover time.
        world.stepSimulation(kDt, 0, kDt);
        Poses();
        meter.Sample(poses.data(), pose);
    }
};

void BM_BareBulletHeroStep(benchmark::State& state) {
    BareHero h(static_cast<int>(state.range(0)));
    h.SetPose(PoseArg(state));
    for (int i = 0; i < kArrivalSteps; ++i) h.Step();
    h.Poses();
    // Starts the meter again from the settled pose; the constructor had started it from the pose
    // the parts are built in.
    h.meter.Reset(h.poses.data());
    const long before = TestSupport::HeapAllocations();
    const long bulletBefore = g_bulletAllocations.load();
    for (auto _ : state) h.Step();
    Report(state, h.meter.Result(), TestSupport::HeapAllocations() - before, g_bulletAllocations.load() - bulletBefore);
}

// Two poses by six iteration counts make twelve cases, the same for both programs so that their
// rows can be compared.
void HeroArgs(benchmark::internal::Benchmark* b) {
    for (int pose : {0, 1})
        for (int iterations : {8, 10, 12, 16, 20, 28}) b->Args({iterations, pose});
    // The fixed count makes each run cover the same simulated time, which the drift and tilt
    // figures need to be comparable. Each of the five repetitions builds a new hero, and the
    // minimum is the one least disturbed by other load.
    b->ArgNames({"iterations", "crouched"})->Iterations(kMeasuredSteps)->Repetitions(5)->ReportAggregatesOnly(true)
        ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_EngineHeroStep)->Apply(HeroArgs);
BENCHMARK(BM_BareBulletHeroStep)->Apply(HeroArgs);

}  // namespace

BENCHMARK_MAIN();
