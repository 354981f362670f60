// libFuzzer target: any text read as a template file (an object node) or as a
// scene file ({"roots": [...]}) and built in a dry run either builds or fails
// with errors: never a crash, a leak, a hang or undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/JsonFile.h"
#include "engine/scene/Template.h"
#include "engine/scene/World.h"

namespace {

// A component with one field of each common kind, so field reading is reached.
struct FuzzProbe : Engine::Component {
    int count = 0;
    float speed = 0.0f;
    bool flag = false;
    std::string label;
    Engine::Vector3 offset{0.0f};
    std::vector<int> steps;
    Engine::Ref<Engine::GameObject> target;
    Engine::Ref<FuzzProbe> buddy;
    std::string TypeName() const override { return "Fuzz.Probe"; }
};

RAGFLIP_COMPONENT(FuzzProbe, "Fuzz.Probe")
    .Field("count", &FuzzProbe::count)
    .Field("speed", &FuzzProbe::speed)
    .Field("flag", &FuzzProbe::flag)
    .Field("label", &FuzzProbe::label)
    .Field("offset", &FuzzProbe::offset)
    .Field("steps", &FuzzProbe::steps)
    .Field("target", &FuzzProbe::target)
    .Field("buddy", &FuzzProbe::buddy);

struct Stage {
    Engine::FrameLoop loop{std::make_unique<Engine::SimulatedClock>(60.0)};
    Engine::World world{loop};
    Engine::Scene* scene = world.CreateScene("Fuzz");
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Stage* stage = [] {
        Engine::Log::SetLevel(Engine::LogLevel::Off);
        return new Stage();
    }();

    nlohmann::json doc;
    std::string error;
    if (!Engine::ParseJsonText(std::string_view(reinterpret_cast<const char*>(data), size), doc, error)) return 0;

    Engine::InstantiateOptions options;
    options.scene = stage->scene;
    options.dryRun = true;  // builds and resolves everything, then takes it down without hooks
    if (doc.is_object() && doc.contains("roots") && doc["roots"].is_array()) {
        std::vector<const nlohmann::json*> nodes;
        for (const auto& node : doc["roots"]) nodes.push_back(&node);
        Engine::TryInstantiateNodes(nodes, "fuzz.json", options);
    } else if (doc.is_object()) {
        Engine::TemplateAsset asset;
        asset.root = std::move(doc);
        asset.SetIdentity("", "fuzz.json", "template", "fuzz.json");
        Engine::TryInstantiate(asset, options);
    }
    if (stage->scene->RootCount() != 0) __builtin_trap();  // a dry run leaves nothing behind
    return 0;
}
