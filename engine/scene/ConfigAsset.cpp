/*
 * Turns configuration and text files into assets, and declares how animation curves are read from
 * JSON. A configuration document names its type, the registry gives the factory and field table
 * for that name, the factory builds an object holding its code defaults, and ReadRecord lays the
 * document's values over them. Identity is set next and the Loaded event runs last, so listeners
 * get a filled, named object. Types and curve records are registered during static initialisation,
 * and a type must be registered before a document naming it is loaded.
 */
#include "engine/scene/ConfigAsset.h"

#include <fmt/format.h>

#include <map>

#include "engine/core/Easing.h"

#include "engine/scene/BuiltInLoaders.h"
#include "engine/scene/JsonFile.h"

namespace Engine {

namespace {
std::map<std::string, ConfigRegistry::Entry, std::less<>>& Entries() {
    // A function-local static is built on first use, so declarations in other object files can
    // register whatever order static initialisation takes.
    static std::map<std::string, ConfigRegistry::Entry, std::less<>> entries;
    return entries;
}
}  // namespace

const ConfigRegistry::Entry* ConfigRegistry::Find(std::string_view name) {
    auto it = Entries().find(name);
    return it == Entries().end() ? nullptr : &it->second;
}

Event<const std::shared_ptr<ConfigAsset>&>& ConfigRegistry::Loaded() {
    static Event<const std::shared_ptr<ConfigAsset>&> loaded;
    return loaded;
}

void ConfigRegistry::Register(Entry entry) {
    std::string name = entry.name;
    Entries().insert_or_assign(std::move(name), std::move(entry));
}

namespace Detail {

// Returns null with `error` set when the file cannot be read, its outer shape is wrong or its type
// is unknown. A bad single field goes to request.problems instead, and the asset is still returned
// with that field's default.
std::shared_ptr<Asset> LoadConfigAsset(const AssetLoadRequest& request, std::string& error) {
    nlohmann::json doc;
    if (!ReadJsonFile(request.file, doc, error)) return nullptr;
    if (!doc.is_object() || !doc.contains("config") || !doc["config"].is_string()) {
        error = "a configuration asset is an object {\"config\": \"<type>\", \"fields\": {...}}";
        return nullptr;
    }
    std::string type = doc["config"].get<std::string>();
    const ConfigRegistry::Entry* entry = ConfigRegistry::Find(type);
    if (!entry) {
        error = fmt::format("unknown configuration type '{}'", type);
        return nullptr;
    }
    std::shared_ptr<ConfigAsset> config = entry->create();
    config->SetConfigType(type);
    for (const auto& [key, value] : doc.items()) {
        (void)value;
        if (key != "config" && key != "fields" && key != "comment")
            request.warnings.push_back(fmt::format("{}: unknown key '{}'", request.location.path, key));
    }
    if (doc.contains("fields")) {
        // `references` stays null here, so a non-null object or component reference in a
        // configuration asset is reported as an error.
        ReadContext context;
        context.file = request.location.path;
        context.errors = &request.problems;
        context.warnings = &request.warnings;
        context.assets = &request.assets;
        context.unknownFieldIsError = false;
        ReadRecord(config.get(), *entry->fields, doc["fields"], context);
    }
    const AssetLocation& at = request.location;
    config->SetIdentity(at.id, at.address, at.kind, at.path);  // so hooks can name it
    ConfigRegistry::Loaded().Invoke(config);
    return config;
}

std::shared_ptr<Asset> LoadTextAsset(const AssetLoadRequest& request, std::string& error) {
    auto asset = std::make_shared<TextAsset>();
    if (!ReadTextFile(request.file, asset->text, error)) return nullptr;
    return asset;
}

}  // namespace Detail

}  // namespace Engine

// ---- curves in configuration assets and templates -------------------------------
//   {"keys": [{"time": 0, "value": 2}, {"time": 1, "value": 6}], "tangents": "Linear"}
// Keys hold their own tangents ("inTangent", "outTangent", default flat);
// "tangents" then replaces them with straight or smooth ones.

namespace Engine {

namespace {
enum class CurveTangents : uint8_t { AsWritten, Linear, Smooth };
}  // namespace

// Without this declaration ReadEnum would refuse the names and take only integers.
RAGFLIP_ENUM(CurveTangents, {"AsWritten", CurveTangents::AsWritten}, {"Linear", CurveTangents::Linear},
             {"Smooth", CurveTangents::Smooth});

RAGFLIP_RECORD(Keyframe, "Keyframe")
    .Field("time", &Keyframe::time)
    .Field("value", &Keyframe::value)
    .Field("inTangent", &Keyframe::inTangent)
    .Field("outTangent", &Keyframe::outTangent);

// Fields are read in name order, so "keys" comes before "tangents".
RAGFLIP_RECORD(AnimationCurve, "AnimationCurve")
    .Property<std::vector<Keyframe>>(
        "keys", [](const AnimationCurve& c) { return c.Keys(); },
        [](AnimationCurve& c, std::vector<Keyframe> keys) { c = AnimationCurve(std::move(keys)); })
    .Property<CurveTangents>("tangents", [](AnimationCurve& c, CurveTangents t) {
        // AsWritten matches neither branch and leaves each key's own tangents alone.
        if (t == CurveTangents::Linear) c.SetLinearTangents();
        else if (t == CurveTangents::Smooth) c.SetSmoothTangents();
    });

}  // namespace Engine
