// World pose reads as the physics sync and the renderer make them: every body
// of a rag-doll-deep hierarchy read once per frame, with the root moving.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

namespace {

// A chain `depth` deep under one root, with `leaves` children on every link.
void BM_WorldPoseReads(benchmark::State& state) {
    const int depth = static_cast<int>(state.range(0));
    constexpr int kLeaves = 3;
    Engine::FrameLoop loop(std::make_unique<Engine::SimulatedClock>(60.0));
    Engine::World world(loop);
    world.CreateScene("Bench", 0);
    Engine::GameObject* root = Engine::GameObject::Create("Root");
    std::vector<Engine::Transform*> bodies;
    Engine::GameObject* link = root;
    for (int d = 0; d < depth; ++d) {
        link = Engine::GameObject::Create("Link", link);
        link->GetTransform()->SetLocalPosition({0.0f, 0.3f, 0.0f});
        link->GetTransform()->SetLocalEulerAngles({5.0f, 0.0f, 3.0f});
        bodies.push_back(link->GetTransform());
        for (int l = 0; l < kLeaves; ++l) {
            Engine::GameObject* leaf = Engine::GameObject::Create("Leaf", link);
            leaf->GetTransform()->SetLocalPosition({0.1f * static_cast<float>(l), 0.0f, 0.1f});
            bodies.push_back(leaf->GetTransform());
        }
    }
    float x = 0.0f;
    for (auto _ : state) {
        x += 0.01f;
        root->GetTransform()->SetLocalPosition({x, 0.0f, 0.0f});  // a new frame: everything below moved
        for (Engine::Transform* body : bodies) {
            benchmark::DoNotOptimize(body->Position());
            benchmark::DoNotOptimize(body->Rotation());
            benchmark::DoNotOptimize(body->LocalToWorldMatrix());
        }
    }
    state.counters["bodies"] = static_cast<double>(bodies.size());
}
BENCHMARK(BM_WorldPoseReads)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);

}  // namespace
