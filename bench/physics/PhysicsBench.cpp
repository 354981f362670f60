// One physics step of a hero-sized active rag-doll: 15 bodies (70 kg, 1.8 m)
// joined by 14 configurable joints whose drives chase a moving pose every
// step, standing on a box. Reports microseconds per step and heap
// allocations per step after warm-up (global operator new and Bullet's
// aligned allocator both counted).
#include <benchmark/benchmark.h>
#include <LinearMath/btAlignedAllocator.h>

#include <glm/gtc/quaternion.hpp>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joints.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "tests/support/CountingAllocator.h"

namespace {
std::atomic<long> g_bulletAllocations{0};

void* CountingBulletAlloc(size_t size) {
    g_bulletAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}
void CountingBulletFree(void* p) { std::free(p); }

// Before any Bullet object exists.
const bool g_hooked = [] {
    btAlignedAllocSetCustom(&CountingBulletAlloc, &CountingBulletFree);
    return true;
}();
}  // namespace


namespace {

using namespace Engine;
constexpr float kDeg = 0.017453292519943295f;

struct Part {
    const char* name;
    int parent;      // index, -1 for the pelvis
    Vector3 center;  // world position at build time
    Vector3 size;    // box extents (capsules: x = radius, y = length)
    bool capsule;
    float mass;
    float spring, maxTorque;  // drive
    float swing;              // limit degrees
};

// Heights for a 1.8 m hero whose soles rest on y = 0.
const Part kParts[] = {
    {"Pelvis", -1, {0, 1.00f, 0}, {0.32f, 0.20f, 0.20f}, false, 11.0f, 0, 0, 0},
    {"Chest", 0, {0, 1.30f, 0}, {0.36f, 0.40f, 0.22f}, false, 18.6f, 2400, 400, 40},
    {"Head", 1, {0, 1.65f, 0}, {0.11f, 0.24f, 0}, true, 5.0f, 600, 100, 40},
    {"UpperArm.L", 1, {-0.25f, 1.32f, 0}, {0.05f, 0.30f, 0}, true, 2.5f, 800, 150, 80},
    {"ForeArm.L", 3, {-0.25f, 1.04f, 0}, {0.04f, 0.26f, 0}, true, 1.5f, 400, 80, 70},
    {"Hand.L", 4, {-0.25f, 0.85f, 0}, {0.08f, 0.12f, 0.04f}, false, 0.5f, 120, 30, 40},
    {"UpperArm.R", 1, {0.25f, 1.32f, 0}, {0.05f, 0.30f, 0}, true, 2.5f, 800, 150, 80},
    {"ForeArm.R", 6, {0.25f, 1.04f, 0}, {0.04f, 0.26f, 0}, true, 1.5f, 400, 80, 70},
    {"Hand.R", 7, {0.25f, 0.85f, 0}, {0.08f, 0.12f, 0.04f}, false, 0.5f, 120, 30, 40},
    {"Thigh.L", 0, {-0.10f, 0.70f, 0}, {0.07f, 0.42f, 0}, true, 8.5f, 3200, 600, 60},
    {"Shin.L", 9, {-0.10f, 0.30f, 0}, {0.05f, 0.40f, 0}, true, 3.5f, 3200, 600, 60},
    {"Foot.L", 10, {-0.10f, 0.04f, 0.05f}, {0.10f, 0.08f, 0.24f}, false, 1.2f, 1600, 300, 30},
    {"Thigh.R", 0, {0.10f, 0.70f, 0}, {0.07f, 0.42f, 0}, true, 8.5f, 3200, 600, 60},
    {"Shin.R", 12, {0.10f, 0.30f, 0}, {0.05f, 0.40f, 0}, true, 3.5f, 3200, 600, 60},
    {"Foot.R", 13, {0.10f, 0.04f, 0.05f}, {0.10f, 0.08f, 0.24f}, false, 1.2f, 1600, 300, 30},
};
constexpr int kPartCount = static_cast<int>(sizeof(kParts) / sizeof(kParts[0]));

struct Hero {
    FrameLoop loop{std::make_unique<SimulatedClock>(50.0)};
    World world{loop};
    Scene* scene = world.CreateScene("Bench", 0);
    PhysicsWorld physics{world};
    std::vector<ConfigurableJoint*> joints;
    std::vector<Rigidbody*> bodies;
    Rigidbody* stabilizer = nullptr;
    int step = 0;

    explicit Hero(bool balance) {
        Time::fixedDeltaTime = 0.02f;
        GameObject* ground = GameObject::Create("Platform");
        ground->GetTransform()->SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->SetSize({6, 1, 6});

        std::vector<GameObject*> objects;
        for (const Part& p : kParts) {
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
            rb->SetSolverIterations(20);
            rb->SetSolverVelocityIterations(8);
            rb->SetMaxAngularVelocity(1000.0f);
            rb->SetMaxDepenetrationVelocity(5.0f);
            bodies.push_back(rb);
            objects.push_back(go);
            if (!parent) continue;
            auto* joint = go->AddComponent<ConfigurableJoint>();
            joint->SetConnectedBody(parent->GetComponent<Rigidbody>());
            // Joint at the top of the part (the shoulder, hip, knee...).
            float top = p.capsule ? p.size.y * 0.5f : p.size.y * 0.5f;
            joint->SetAnchor({0, top, 0});
            joint->SetXMotion(ConfigurableJointMotion::Locked);
            joint->SetYMotion(ConfigurableJointMotion::Locked);
            joint->SetZMotion(ConfigurableJointMotion::Locked);
            joint->SetAngularXMotion(ConfigurableJointMotion::Limited);
            joint->SetAngularYMotion(ConfigurableJointMotion::Limited);
            joint->SetAngularZMotion(ConfigurableJointMotion::Limited);
            joint->SetLowAngularXLimit({-p.swing * 1.5f});
            joint->SetHighAngularXLimit({p.swing * 1.5f});
            joint->SetAngularYLimit({p.swing * 0.5f});
            joint->SetAngularZLimit({p.swing * 0.5f});
            JointDrive drive{p.spring, p.spring * 0.05f, p.maxTorque};
            joint->SetAngularXDrive(drive);
            joint->SetAngularYZDrive(drive);
            joints.push_back(joint);
        }
        if (!balance) return;
        // The rig's stabiliser balance: a kinematic body kept on the pelvis
        // whose joint's angular drives hold the pelvis upright.
        GameObject* go = GameObject::Create("Stabilizer");
        go->GetTransform()->SetPosition(kParts[0].center);
        stabilizer = go->AddComponent<Rigidbody>();
        stabilizer->SetIsKinematic(true);
        auto* joint = go->AddComponent<ConfigurableJoint>();
        joint->SetConnectedBody(bodies[0]);
        joint->SetAngularXDrive({3000.0f, 300.0f, 1500.0f});
        joint->SetAngularYZDrive({3000.0f, 300.0f, 1500.0f});
    }

    // What the rig does every step: new drive targets from the animation.
    void Step() {
        const float t = static_cast<float>(step++) * 0.02f;
        for (size_t i = 0; i < joints.size(); ++i) {
            float phase = t * 2.0f + static_cast<float>(i);
            Quaternion target = glm::angleAxis(10.0f * kDeg * std::sin(phase), Vector3(1, 0, 0)) *
                                glm::angleAxis(4.0f * kDeg * std::cos(phase), Vector3(0, 0, 1));
            joints[i]->SetTargetRotation(target);
        }
        if (stabilizer) {
            stabilizer->MovePosition(bodies[0]->GetTransform()->Position());
            stabilizer->MoveRotation(Quaternion(1, 0, 0, 0));
        }
        physics.Step(0.02f);
        physics.DeliverEvents();
    }
};

void BM_HeroPhysicsStep(benchmark::State& state) {
    Log::SetLevel(LogLevel::Off);
    Hero hero(state.range(0) != 0);
    for (int i = 0; i < 500; ++i) hero.Step();  // 10 s of warm-up: contacts, pools, sleeping
    const long before = TestSupport::HeapAllocations();
    const long bulletBefore = g_bulletAllocations.load();
    for (auto _ : state) hero.Step();
    const double steps = static_cast<double>(state.iterations());
    state.counters["allocs_per_step"] = static_cast<double>(TestSupport::HeapAllocations() - before) / steps;
    state.counters["bullet_allocs_per_step"] = static_cast<double>(g_bulletAllocations.load() - bulletBefore) / steps;
    state.counters["bodies"] = static_cast<double>(hero.bodies.size());
    state.counters["joints"] = static_cast<double>(hero.joints.size());
    state.counters["pelvis_height"] = hero.bodies[0]->GetTransform()->Position().y;
    state.counters["contact_pairs"] = hero.physics.TouchingPairCount();
}
// Arg 0: drives only (the body topples and lies); 1: with the stabiliser
// joint of the rig's default balance mode, standing.
BENCHMARK(BM_HeroPhysicsStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
