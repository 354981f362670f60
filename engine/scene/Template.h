#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Asset.h"

namespace Engine {

class Assets;
class GameObject;
class Scene;

namespace DI {
class Container;
}

// An object tree described in JSON (kind "template"; format in assets/README.md).
class TemplateAsset final : public Asset {
public:
    nlohmann::json root;  // the root object node
};

struct InstantiateOptions {
    GameObject* parent = nullptr;  // the new root's parent; null: a root of `scene`
    Scene* scene = nullptr;        // where roots go without a parent; null: the active scene
    // Every component's Inject(container) runs before any Awake; null skips injection.
    DI::Container* container = nullptr;
    // Runs on the built roots before injection (a scene's extra installation step).
    std::function<void(const std::vector<GameObject*>& roots)> beforeInject;
    // Nested templates and asset references load through this; null: Assets::Current().
    Assets* assets = nullptr;
    // Build and resolve everything, then destroy it again without running any
    // hook (asset validation).
    bool dryRun = false;
};

struct InstantiateResult {
    std::vector<GameObject*> roots;  // empty on failure
    std::vector<std::string> errors;
    GameObject* Root() const { return roots.empty() ? nullptr : roots.front(); }
    explicit operator bool() const { return errors.empty() && !roots.empty(); }
};

// Builds the template inside a World::ConstructionScope: objects, components
// and their fields, references resolved within the template, then Inject on
// every component, then (at the scope's end) Awake and OnEnable in tree order.
// Any error (unknown component type or field, wrong field type, dangling
// reference) fails the whole instantiation: nothing stays in the scene and
// every error names file, object path and field.
InstantiateResult TryInstantiate(const TemplateAsset& asset, const InstantiateOptions& options = {});
// Several root nodes of one file at once (a scene): all are built before any is injected.
InstantiateResult TryInstantiateNodes(const std::vector<const nlohmann::json*>& nodes, const std::string& file,
                                      const InstantiateOptions& options);

// The common form: errors go to the log; null on failure.
GameObject* Instantiate(const TemplateAsset& asset, GameObject* parent = nullptr, DI::Container* container = nullptr);
GameObject* Instantiate(const std::shared_ptr<TemplateAsset>& asset, GameObject* parent = nullptr,
                        DI::Container* container = nullptr);

}  // namespace Engine
