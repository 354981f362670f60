// This program replaces the global allocator to count heap allocations.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "../scene/SceneFixture.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/graphics/VirtualCamera.h"
#include "tests/support/CountingAllocator.h"


namespace {

// The per-frame work a level with a trampoline finale, effects and a blending
// camera asks of this module while headless.
struct SteadyState : TestSupport::SceneFixture {};

// Runs a scene with particles, camera blends and a deforming mesh, first to let buffers grow, then
// with the heap counter watched. A single allocation in the measured frames fails the test.
TEST_F(SteadyState, ParticlesCameraBlendsAndADeformingMeshAllocateNothing) {
    auto* fx = Engine::GameObject::Create("Fx")->AddComponent<Engine::ParticleSystem>();
    fx->rateOverTime = 300.0f;
    fx->startLifetime = 0.5f;
    fx->bursts = {{0.0f, 50}};
    auto* child = Engine::GameObject::Create("Sparks", fx->GetGameObject())->AddComponent<Engine::ParticleSystem>();
    child->rateOverTime = 100.0f;

    auto* cameraObject = Engine::GameObject::Create("Main Camera");
    cameraObject->AddComponent<Engine::Camera>();
    auto* brain = cameraObject->AddComponent<Engine::CameraBrain>();
    brain->SetDefaultBlendTime(0.5f);
    auto* hero = Engine::GameObject::Create("Hero");
    auto* a = Engine::GameObject::Create("A")->AddComponent<Engine::VirtualCamera>();
    auto* b = Engine::GameObject::Create("B")->AddComponent<Engine::VirtualCamera>();
    a->follow = hero->GetTransform();
    b->lookAt = hero->GetTransform();
    b->SetPriority(5);

    auto mesh = Engine::Mesh::CreatePrimitive(Engine::PrimitiveType::Plane);
    // A working copy made once and rewritten in place, so the test's own code allocates nothing
    // per frame.
    std::vector<Engine::Vector3> vertices = mesh->Vertices();

    auto frame = [&](int i) {
        hero->GetTransform()->SetPosition(Engine::Vector3(0.1f * i, 0, 0));
        for (size_t v = 0; v < vertices.size(); ++v) vertices[v].y = 0.05f * std::sin(0.1f * i + v);
        mesh->SetVertices(vertices);
        mesh->RecalculateNormals();
        if (i % 40 == 0) {  // a camera change now and then
            const int high = a->Priority() > b->Priority() ? 5 : 10;
            // Swaps the priorities 10 and 5 between the two cameras. The measured frames contain
            // six such changes, from 120 to 320, so blends are part of what is measured.
            a->SetPriority(high);
            b->SetPriority(15 - high);
        }
        if (i % 90 == 0) fx->Play();  // an effect replayed from its pool
        loop.RunFrame();
    };
    for (int i = 0; i < 120; ++i) frame(i);  // vectors reach their size

    const long before = TestSupport::HeapAllocations();
    // Nothing but frames may run between the two readings, since the counter covers the whole
    // program. Effect replays fall on frames 180 and 270.
    for (int i = 120; i < 360; ++i) frame(i);
    EXPECT_EQ(TestSupport::HeapAllocations() - before, 0) << "heap allocations in 240 steady-state frames";
    // Guards against a pass with idle systems: 300 particles a second living 0.5 s keep about 150
    // alive.
    EXPECT_GT(fx->ParticleCount(), 100) << "the frames did the work";
    EXPECT_GT(child->ParticleCount(), 10);
    EXPECT_NE(brain->ActiveVirtualCamera(), nullptr);
}

// Proves that the counter works, without which a difference of zero above would mean nothing. It
// also shows that delete is not counted.
TEST(SteadyStateAllocation, TheCounterSeesAllocations) {
    const long before = TestSupport::HeapAllocations();
    auto* p = new int(3);
    delete p;
    EXPECT_EQ(TestSupport::HeapAllocations() - before, 1);
}

}  // namespace
