// The renderer's cost: one whole frame of the demo scene in a window (run it
// under xvfb-run; without a display those cases report an error and skip),
// and the CPU-only parts that headless runs pay too.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/graphics/VirtualCamera.h"
#include "engine/scene/AssetValidation.h"
#include "engine/scene/Assets.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"

namespace {

struct DemoWindow {
    Engine::FrameLoop loop{std::make_unique<Engine::SimulatedClock>(60.0)};
    std::unique_ptr<Engine::Renderer> renderer;
    std::unique_ptr<Engine::World> world;
    std::unique_ptr<Engine::Assets> assets;
    std::unique_ptr<Engine::SceneManager> scenes;

    bool Open() {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) return false;
        Engine::WindowSettings settings;
        renderer = Engine::Renderer::Create(loop, settings);
        if (!renderer) return false;
        world = std::make_unique<Engine::World>(loop);
        // The showcase scene, as `ragflip --scene showcase` shows it.
        assets = std::make_unique<Engine::Assets>(Engine::FindAssetsRoot(), &loop);
        scenes = std::make_unique<Engine::SceneManager>(*world, *assets);
        Engine::AsyncOperation load = scenes->LoadSceneAsync("showcase");
        for (int i = 0; i < 600 && !load.IsDone(); ++i) loop.RunFrame();
        if (!load.Succeeded()) return false;
        for (int i = 0; i < 30; ++i) loop.RunFrame();  // uploads done, particles flowing
        return true;
    }
    ~DemoWindow() {
        scenes.reset();
        world.reset();
        assets.reset();
        renderer.reset();
    }
};

// Opens the demo window, or marks the benchmark skipped when there is no display.
bool OpenOrSkip(DemoWindow& demo, benchmark::State& state) {
    Engine::Log::SetLevel(Engine::LogLevel::Warning);
    if (demo.Open()) return true;
    state.SkipWithError("no display: run under xvfb-run -a -s \"-screen 0 1080x1920x24\"");
    return false;
}

// The whole frame loop: scene update, camera brain, particles, drawing every
// camera (the 1024 x 1024 preview included) and the UI, and the swap.
void BM_DemoSceneFrame(benchmark::State& state) {
    DemoWindow demo;
    if (!OpenOrSkip(demo, state)) return;
    for (auto _ : state) {
        demo.loop.RunFrame();
        demo.renderer->Finish();
    }
    state.counters["draw_calls"] = demo.renderer->LastFrameStats().drawCalls;
    state.counters["triangles"] = demo.renderer->LastFrameStats().triangles;
}
BENCHMARK(BM_DemoSceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The same frame without the 1024 x 1024 preview target (what a level without
// a shop preview on screen pays).
void BM_DemoSceneFrameWithoutPreview(benchmark::State& state) {
    DemoWindow demo;
    if (!OpenOrSkip(demo, state)) return;
    if (auto* preview = Engine::GameObject::Find("Preview Camera")) preview->SetActive(false);
    for (auto _ : state) {
        demo.loop.RunFrame();
        demo.renderer->Finish();
    }
}
BENCHMARK(BM_DemoSceneFrameWithoutPreview)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Drawing alone (no scene update, no swap), finished on the GL.
void BM_DemoSceneDrawOnly(benchmark::State& state) {
    DemoWindow demo;
    if (!OpenOrSkip(demo, state)) return;
    for (auto _ : state) {
        demo.renderer->RenderFrame();
        demo.renderer->Finish();
    }
}
BENCHMARK(BM_DemoSceneDrawOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// A trampoline-sized procedural mesh rewritten and renormalised (every frame in the finale).
void BM_ProceduralMeshUpdate(benchmark::State& state) {
    auto mesh = Engine::Mesh::CreatePrimitive(Engine::PrimitiveType::Plane);
    std::vector<Engine::Vector3> vertices = mesh->Vertices();
    float t = 0.0f;
    for (auto _ : state) {
        t += 0.016f;
        for (size_t i = 0; i < vertices.size(); ++i) vertices[i].y = 0.05f * std::sin(t + static_cast<float>(i));
        mesh->SetVertices(vertices);
        mesh->RecalculateNormals();
        benchmark::DoNotOptimize(mesh->Normals().data());
    }
    state.counters["vertices"] = static_cast<double>(vertices.size());
}
BENCHMARK(BM_ProceduralMeshUpdate);

// 1,000 live particles advanced one frame.
void BM_ParticleStep(benchmark::State& state) {
    Engine::FrameLoop loop(std::make_unique<Engine::SimulatedClock>(60.0));
    Engine::World world(loop);
    world.CreateScene("P", 0);
    auto* ps = Engine::GameObject::Create("Fx")->AddComponent<Engine::ParticleSystem>();
    ps->playOnAwake = false;
    ps->startLifetime = 1e6f;
    ps->rateOverTime = 0.0f;
    ps->maxParticles = 1000;
    ps->bursts = {{0.0f, 1000}};
    ps->Play();
    ps->Simulate(0.016f);
    for (auto _ : state) ps->Simulate(0.016f);
    state.counters["particles"] = ps->ParticleCount();
}
BENCHMARK(BM_ParticleStep);

// The brain's blend between two shots.
void BM_CameraBlend(benchmark::State& state) {
    Engine::CameraBlender blender;
    blender.defaultBlendTime = 1e9f;  // always mid-blend
    Engine::CameraState a, b;
    b.position = Engine::Vector3(10, 2, 3);
    b.rotation = glm::angleAxis(1.0f, Engine::Vector3(0, 1, 0));
    blender.Update(1, a, 0.0f);
    blender.Update(2, b, 0.0f);
    for (auto _ : state) benchmark::DoNotOptimize(blender.Update(2, b, 0.016f));
}
BENCHMARK(BM_CameraBlend);

}  // namespace

BENCHMARK_MAIN();
