/*
 * Measures the full life of a 200-object template: instantiating it, requesting its destruction
 * and running the frame that carries this out. The template is built once as JSON, outside the
 * timed loop, and its components refer to their group by id, so resolving references is part of
 * the cost.
 */
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Template.h"
#include "engine/scene/World.h"

namespace {

struct Marker : Engine::Component {
    float speed = 0.0f;
    Engine::Ref<Engine::GameObject> target;
};
// Registers the type name and the field names that the JSON below uses; they must match.
RAGFLIP_COMPONENT(Marker, "Bench.Marker").Field("speed", &Marker::speed).Field("target", &Marker::target);

// 200 objects: a root, 19 groups of 10 children (each child with a component
// referring back to its group), plus the groups themselves.
std::shared_ptr<Engine::TemplateAsset> MakeTemplate() {
    auto t = std::make_shared<Engine::TemplateAsset>();
    nlohmann::json root = {{"name", "Root"}, {"children", nlohmann::json::array()}};
    int count = 1;
    // The root counts as one and a full group as eleven, so 18 groups reach 199. The nineteenth
    // takes the last place and stays without children.
    for (int g = 0; count < 200; ++g) {
        std::string id = fmt::format("g{}", g);
        nlohmann::json group = {{"name", fmt::format("Group{}", g)}, {"id", id}, {"position", {g, 0, 0}},
                                {"children", nlohmann::json::array()}};
        ++count;
        for (int c = 0; c < 10 && count < 200; ++c, ++count)
            group["children"].push_back(
                {{"name", fmt::format("Item{}", c)},
                 {"components", {{{"type", "Bench.Marker"}, {"fields", {{"speed", c}, {"target", {{"object", id}}}}}}}}});
        root["children"].push_back(group);
    }
    t->root = root;
    return t;
}

void InstantiateAndDestroy200(benchmark::State& state) {
    Engine::FrameLoop loop(std::make_unique<Engine::SimulatedClock>(60.0));
    Engine::World world(loop);
    world.CreateScene("Bench");
    auto t = MakeTemplate();
    for (auto _ : state) {
        Engine::GameObject* root = Engine::Instantiate(t);
        if (!root) { state.SkipWithError("failed"); break; }
        world.Destroy(root);
        // Without a frame in each round, destroyed objects would pile up and their cost would go
        // unmeasured.
        loop.RunFrame();  // deferred destruction at the end of the frame
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(InstantiateAndDestroy200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
