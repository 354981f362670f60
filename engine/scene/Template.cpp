/*
 * Builds object trees from JSON nodes in phases: first the objects and components, then the
 * component fields, then the caller's hook and the injection. Fields wait until the whole tree
 * stands, so a reference may point to an object that is written later. A nested template is built
 * with an id scope of its own, and overrides are merged into its waiting fields before these are
 * read. Errors are gathered along the way, and one is enough to destroy the new tree. A
 * construction scope around the phases holds the lifecycle hooks back until injection is done.
 */
#include "engine/scene/Template.h"

#include <fmt/format.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/core/OutsideText.h"
#include "engine/scene/Assets.h"
#include "engine/scene/BuiltInLoaders.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectContext.h"
#include "engine/scene/JsonFile.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"

namespace Engine {

namespace Detail {
// Only the kind of the root is checked here. Keys, components and fields are judged at
// instantiation, where an error can name the object it belongs to.
std::shared_ptr<Asset> LoadTemplateAsset(const AssetLoadRequest& request, std::string& error) {
    auto asset = std::make_shared<TemplateAsset>();
    if (!ReadJsonFile(request.file, asset->root, error)) return nullptr;
    if (!asset->root.is_object()) {
        error = "a template is a JSON object (its root object node)";
        return nullptr;
    }
    return asset;
}
}  // namespace Detail

namespace {

using nlohmann::json;

// Local ids of one template file: references resolve within the file they are written in.
struct IdScope {
    // Starts each error message of the scope and takes part in the check for a template that
    // includes itself.
    std::string file;
    GameObject* root = nullptr;
    std::unordered_map<std::string, GameObject*> objects;
    std::unordered_map<std::string, Component*> components;
};

// A component whose fields are read once the tree stands. `fields` points into a loaded document
// or into one of the builder's merged copies, so either has to live until ReadFields() is done;
// null means that no fields were written.
struct PendingFields {
    Component* component;
    const RecordInfo* info;
    const json* fields;
    IdScope* scope;
    std::string where;
};

// Stops at the first key that is not in the list, so a node with two unknown keys reports one of
// them.
bool HasOnly(const json& node, std::initializer_list<const char*> keys, std::string& unknown) {
    for (const auto& item : node.items()) {
        const std::string& key = item.key();  // a plain name: older clang cannot capture a structured binding
        if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return key == k; })) {
            unknown = key;
            return false;
        }
    }
    return true;
}

// Holds the state of one instantiation and answers reference lookups while fields are read.
// BuildNode() is called for each top node, then ReadFields() once for them all. A template
// instance enters BuildNode() again with a new scope, but shares the lists of errors, components
// and waiting fields.
class Builder final : public ReferenceResolver {
public:
    Builder(const InstantiateOptions& options, Assets* assets) : m_options(options), m_assets(assets) {}

    std::vector<std::string> errors;
    std::vector<Component*> created;  // in tree order
    // The order counts: BuildInstance() remembers the length before it builds and later takes the
    // entries from there on as those of the placed template.
    std::vector<PendingFields> pending;

    // Scopes are allocated one by one, because waiting fields and callers hold on to their
    // addresses while the list grows.
    IdScope& NewScope(std::string file) {
        m_scopes.push_back(std::make_unique<IdScope>());
        m_scopes.back()->file = std::move(file);
        return *m_scopes.back();
    }

    // Makes the object of one node, then its components, then its children by recursion. Most
    // errors are recorded and the build goes on, so one run can report several of them. Null means
    // that no object was made for this node.
    GameObject* BuildNode(const json& node, GameObject* parent, Scene* scene, IdScope& scope,
                          const std::string& parentPath) {
        auto error = [&](const std::string& path, const std::string& what) {
            errors.push_back(fmt::format("{}: object '{}': {}", scope.file, path, what));
        };
        if (!node.is_object()) {
            error(parentPath.empty() ? "<root>" : parentPath + "/?", "expected an object node, got " + JsonKind(node));
            return nullptr;
        }
        std::string name = "GameObject";
        if (node.contains("name")) {
            if (node["name"].is_string()) name = node["name"].get<std::string>();
            else error(parentPath.empty() ? "<root>" : parentPath + "/?", "\"name\" must be a string");
        }

        // Every later step (paths, transforms, teardown) recurses once per
        // level: a tree deeper than this is refused, not built.
        if (m_depth >= kMaxObjectDepth) {
            error(parentPath.empty() ? "<root>" : Excerpt(parentPath) + "/?",
                  fmt::format("objects nest deeper than {} levels", kMaxObjectDepth));
            return nullptr;
        }
        // Counts this node for as long as it is being built and gives the level back on each way
        // out, so siblings start at the same depth. A placed template takes at least two levels:
        // one for the placing node and one for the root node of its file.
        struct Level {
            int& depth;
            explicit Level(int& d) : depth(++d) {}
            ~Level() { --depth; }
        } level(m_depth);

        // Has to come before the key check, as an instance allows "overrides" but no "components".
        if (node.contains("template")) return BuildInstance(node, parent, scene, scope, parentPath);

        std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        std::string unknown;
        if (!HasOnly(node, {"name", "id", "active", "layer", "tag", "position", "rotation", "scale", "components",
                            "children", "comment"},
                     unknown))
            error(path, fmt::format("unknown key '{}'", unknown));

        GameObject* object = nullptr;
        if (parent) {
            // A child starts as a root of its parent's scene and is then moved below the parent.
            // `scene` is not used on this way, so it may be null when a parent is given.
            object = parent->GetScene()->CreateGameObject(name);
            object->SetParentObject(parent);
        } else {
            object = scene->CreateGameObject(name);
        }
        if (!scope.root) scope.root = object;
        RegisterId(node, object, scope, path);
        bool active = ApplyCommon(node, object, scope, path);

        if (node.contains("components")) {
            const json& list = node["components"];
            if (!list.is_array()) error(path, "\"components\" must be a list");
            else
                for (const auto& c : list) BuildComponent(c, object, scope, path);
        }
        if (node.contains("children")) {
            const json& list = node["children"];
            if (!list.is_array()) error(path, "\"children\" must be a list");
            else
                for (const auto& child : list) BuildNode(child, object, scene, scope, path);
        }
        // ApplyCommon() has only answered the flag; it takes effect once the components and
        // children are in place.
        if (!active) object->SetActive(false);
        return object;
    }

    // Looks in the scope that ReadFields() has made current. The size test refuses a reference
    // with an extra key, so {"object": "a", "path": "B"} is an error and not a choice between the
    // two.
    GameObject* ResolveObject(const json& value, std::string& error) override {
        if (value.is_object() && value.size() == 1 && value.contains("object") && value["object"].is_string()) {
            std::string id = value["object"].get<std::string>();
            auto it = m_current->objects.find(id);
            if (it != m_current->objects.end()) return it->second;
            error = fmt::format("dangling reference: no object with id '{}' in this template", id);
            return nullptr;
        }
        if (value.is_object() && value.size() == 1 && value.contains("path") && value["path"].is_string()) {
            std::string path = value["path"].get<std::string>();
            GameObject* root = m_current->root;
            // An empty path stands for the root of the scope itself.
            GameObject* found = path.empty() ? root : (root ? root->FindChild(path) : nullptr);
            if (found) return found;
            error = fmt::format("dangling reference: no object at path '{}' in this template", path);
            return nullptr;
        }
        error = fmt::format(
            "expected an object reference ({{\"object\": \"<id>\"}} or {{\"path\": \"A/B\"}}), got {}", JsonKind(value));
        return nullptr;
    }

    // Components are found by id only. Their ids have a map apart from the objects' ids, so an
    // object and a component may share one.
    Component* ResolveComponent(const json& value, std::string& error) override {
        if (value.is_object() && value.size() == 1 && value.contains("component") && value["component"].is_string()) {
            std::string id = value["component"].get<std::string>();
            auto it = m_current->components.find(id);
            if (it != m_current->components.end()) return it->second;
            error = fmt::format("dangling reference: no component with id '{}' in this template", id);
            return nullptr;
        }
        error = fmt::format("expected a component reference ({{\"component\": \"<id>\"}}), got {}", JsonKind(value));
        return nullptr;
    }

    // Needs the finished tree, since ids and paths are looked up while the fields are read.
    // Components are handled in the order they were created.
    void ReadFields() {
        for (auto& p : pending) {
            // Neither the node nor an override gave fields, so the component keeps the values it
            // was created with.
            if (!p.fields) continue;
            // Switched for each component, so a nested template's references look up ids of its
            // own file and not those of the file that places it.
            m_current = p.scope;
            ReadContext context;
            context.file = p.scope->file;
            context.where = p.where;
            context.errors = &errors;
            context.references = this;
            context.assets = m_assets;
            context.unknownFieldIsError = true;
            ReadRecord(p.component, *p.info, *p.fields, context);
        }
        m_current = nullptr;
    }

private:
    // The first node is built at depth 0 and the check refuses 128, so 128 levels pass and the
    // 129th is an error.
    static constexpr int kMaxObjectDepth = 128;
    int m_depth = 0;

    // Puts another template's root where this node stands. The nested file is built first, by its
    // own rules; then the placing node's name, overrides, added children, id and common keys are
    // laid over the result, in that order.
    GameObject* BuildInstance(const json& node, GameObject* parent, Scene* scene, IdScope& scope,
                              const std::string& parentPath) {
        // The name may come from the nested file, so errors found before that file is built show a
        // question mark, as in "Level/?".
        std::string shownPath = parentPath.empty() ? "<root>" : parentPath + "/?";
        auto error = [&](const std::string& what) {
            errors.push_back(fmt::format("{}: object '{}': {}", scope.file, shownPath, what));
        };
        std::string unknown;
        if (!HasOnly(node, {"template", "name", "id", "active", "layer", "tag", "position", "rotation", "scale", "overrides",
                            "children", "comment"},
                     unknown)) {
            error(fmt::format("unknown key '{}' (a template instance takes no components; children go by object path)",
                              unknown));
        }
        AssetKey key;
        std::string reason;
        if (!AssetKey::FromJson(node["template"], key, reason) || !key.IsSet()) {
            error("\"template\": " + (reason.empty() ? std::string("a template reference is required") : reason));
            return nullptr;
        }
        if (!m_assets) {
            error("no assets folder to load template " + key.Describe() + " from");
            return nullptr;
        }
        auto nested = m_assets->LoadNow<TemplateAsset>(key, reason);
        if (!nested) {
            error(fmt::format("template {}: {}", key.Describe(), reason));
            return nullptr;
        }
        // The stack holds the files around the current one, which is compared separately because
        // it is pushed only further down. If A places B and B places A, the stack is [A] while B
        // is built, so the second A is found and the recursion ends.
        if (std::find(m_fileStack.begin(), m_fileStack.end(), nested->Path()) != m_fileStack.end() ||
            nested->Path() == scope.file) {
            error(fmt::format("template '{}' includes itself", nested->Path()));
            return nullptr;
        }
        // Waiting fields point into the nested document, so the asset must stay alive until they
        // have been read.
        m_keepAlive.push_back(nested);
        m_fileStack.push_back(scope.file);
        IdScope& inner = NewScope(nested->Path());
        // Entries from here on belong to the placed template, including those of templates nested
        // inside it.
        const size_t firstPending = pending.size();
        // The inner scope keeps the nested file's ids apart, so the same template can be placed
        // twice without duplicate ids.
        GameObject* object = BuildNode(nested->root, parent, scene, inner, parentPath);
        m_fileStack.pop_back();
        if (!object) return nullptr;
        // A name that is not a string was already reported by BuildNode().
        if (node.contains("name") && node["name"].is_string()) object->SetName(node["name"].get<std::string>());
        std::string path = parentPath.empty() ? object->Name() : parentPath + "/" + object->Name();
        // Comes before the added children, so override paths can only reach objects of the placed
        // template. Children go by the same kind of path, counted from the placed root.
        if (node.contains("overrides")) ApplyOverrides(node["overrides"], object, firstPending, scope.file, path);
        if (node.contains("children")) AddChildren(node["children"], object, scene, scope, path);
        if (!scope.root) scope.root = object;
        // The id goes into the placing file's scope, which lets that file refer to the placed root
        // without knowing the ids inside the template.
        RegisterId(node, object, scope, path);
        // The nested build has already applied the template's own values, so a layer, tag or pose
        // key that is absent here leaves the template's value in place.
        bool active = ApplyCommon(node, object, scope, path);
        if (!active) object->SetActive(false);
        return object;
    }

    // The placed object at `path` below it ("" is the placed root itself).
    static GameObject* FindBelow(GameObject* root, const std::string& path) {
        return path.empty() ? root : root->FindChild(path);
    }

    // {"Object/Path": {"ComponentType": {fields}}}: the fields merge over the
    // placed template's own (objects key by key), read as the template's.
    void ApplyOverrides(const json& overrides, GameObject* root, size_t firstPending, const std::string& file,
                        const std::string& path) {
        auto error = [&](const std::string& where, const std::string& what) {
            errors.push_back(fmt::format("{}: object '{}': overrides: {}{}", file, path, where, what));
        };
        if (!overrides.is_object()) {
            error("", "expected an object keyed by object path, got " + JsonKind(overrides));
            return;
        }
        for (const auto& [objectPath, components] : overrides.items()) {
            GameObject* target = FindBelow(root, objectPath);
            if (!target) {
                error(fmt::format("'{}': ", objectPath), "no object at that path in the placed template");
                continue;
            }
            if (!components.is_object()) {
                error(fmt::format("'{}': ", objectPath), "expected an object keyed by component type");
                continue;
            }
            for (const auto& [type, fields] : components.items()) {
                if (!fields.is_object()) {
                    error(fmt::format("'{}', '{}': ", objectPath, type), "the fields must be an object");
                    continue;
                }
                PendingFields* found = nullptr;
                // Starts at the placed template's first entry, so equal components elsewhere in
                // the tree are not searched. If the object has several components of this type,
                // the first one is taken.
                for (size_t i = firstPending; i < pending.size() && !found; ++i)
                    if (pending[i].component->GetGameObject() == target && pending[i].component->TypeName() == type)
                        found = &pending[i];
                if (!found) {
                    error(fmt::format("'{}', '{}': ", objectPath, type), "no such component on that object");
                    continue;
                }
                // Starts from what the component would read at this moment. When an inner file has
                // already overridden the same component, the outer file's values therefore land on
                // top. Working on a copy leaves the template's document unchanged.
                json merged = found->fields ? *found->fields : json::object();
                // For example, {"speed": 3, "size": {"x": 1, "y": 2}} with the override {"size":
                // {"y": 5}} becomes {"speed": 3, "size": {"x": 1, "y": 5}}. A null value removes
                // the key, and a list is replaced as a whole.
                merged.merge_patch(fields);
                m_ownedFields.push_back(std::move(merged));
                found->fields = &m_ownedFields.back();
            }
        }
    }

    // {"Parent/Path": [nodes]}: more objects under the placed template, written
    // in (and referring within) the placing file.
    void AddChildren(const json& children, GameObject* root, Scene* scene, IdScope& scope, const std::string& path) {
        auto error = [&](const std::string& what) {
            errors.push_back(fmt::format("{}: object '{}': children: {}", scope.file, path, what));
        };
        if (!children.is_object()) {
            error("expected an object keyed by the parent's object path, got " + JsonKind(children));
            return;
        }
        for (const auto& [parentPath, nodes] : children.items()) {
            GameObject* target = FindBelow(root, parentPath);
            if (!target) {
                error(fmt::format("'{}': no object at that path in the placed template", parentPath));
                continue;
            }
            if (!nodes.is_array()) {
                error(fmt::format("'{}': expected a list of object nodes", parentPath));
                continue;
            }
            // Used for messages: "Arm" below an instance at "Level/Hero" gives "Level/Hero/Arm".
            const std::string targetPath = parentPath.empty() ? path : path + "/" + parentPath;
            for (const auto& child : nodes) BuildNode(child, target, scene, scope, targetPath);
        }
    }

    // The first object keeps a duplicate id. The second is still built, but the recorded error
    // makes the whole instantiation fail.
    void RegisterId(const json& node, GameObject* object, IdScope& scope, const std::string& path) {
        if (!node.contains("id")) return;
        const json& id = node["id"];
        if (!id.is_string() || id.get<std::string>().empty()) {
            errors.push_back(fmt::format("{}: object '{}': \"id\" must be a non-empty string", scope.file, path));
            return;
        }
        if (!scope.objects.emplace(id.get<std::string>(), object).second)
            errors.push_back(fmt::format("{}: object '{}': duplicate id '{}'", scope.file, path, id.get<std::string>()));
    }

    // Layer, tag and local pose; answers the "active" flag (applied last).
    bool ApplyCommon(const json& node, GameObject* object, IdScope& scope, const std::string& path) {
        ReadContext context;
        context.file = scope.file;
        context.where = fmt::format("object '{}'", path);
        context.errors = &errors;
        // Begins with the object's present state, so a missing "active" key changes nothing.
        bool active = object->ActiveSelf();
        // False both for a missing key, which is no error, and for a value that could not be read.
        // Either way the setter that follows is skipped.
        auto read = [&](const char* key, auto& out) {
            if (!node.contains(key)) return false;
            context.field = key;
            return ReadValue(out, node[key], context);
        };
        bool flag = true;
        if (read("active", flag)) active = flag;
        if (node.contains("layer")) {
            context.field = "layer";
            const json& layer = node["layer"];
            // A name goes through the layer table, where "UI" starts out as 5. A number has to be
            // written as an integer: 5.0 is a floating-point value to the parser and is refused.
            if (layer.is_string()) {
                int index = Layers::NameToLayer(layer.get<std::string>());
                if (index < 0) context.Error(fmt::format("unknown layer '{}'", layer.get<std::string>()));
                else object->SetLayer(index);
            } else if (layer.is_number_integer() && layer.get<int64_t>() >= 0 && layer.get<int64_t>() < Layers::kCount) {
                object->SetLayer(static_cast<int>(layer.get<int64_t>()));
            } else {
                context.TypeError("a layer name or a layer number 0..31", layer);
            }
        }
        std::string tag;
        if (read("tag", tag)) object->SetTag(tag);
        // Shared by the three reads below; each one uses it only after its own read has succeeded,
        // so a value left from the one before does not leak through.
        Vector3 v(0.0f);
        if (read("position", v)) object->GetTransform()->SetLocalPosition(v);
        if (read("rotation", v)) object->GetTransform()->SetLocalEulerAngles(v);
        // A zero axis would collapse the object and every shape under it.
        if (read("scale", v) && Detail::CheckRange(v, ValueRange{.nonZero = true}, context))
            object->GetTransform()->SetLocalScale(v);
        return active;
    }

    // Creates the component through the registry, attaches it and queues its fields without
    // reading them. Until a component exists an error ends the call; after that errors are
    // recorded and the component still joins the tree, so its fields are checked in the same run.
    void BuildComponent(const json& componentJson, GameObject* object, IdScope& scope, const std::string& path) {
        auto error = [&](const std::string& what) {
            errors.push_back(fmt::format("{}: object '{}': {}", scope.file, path, what));
        };
        if (!componentJson.is_object()) {
            error("a component is an object, got " + JsonKind(componentJson));
            return;
        }
        if (!componentJson.contains("type") || !componentJson["type"].is_string()) {
            error("a component needs a \"type\" string");
            return;
        }
        std::string type = componentJson["type"].get<std::string>();
        std::string where = fmt::format("object '{}', component '{}'", path, type);
        auto componentError = [&](const std::string& what) {
            errors.push_back(fmt::format("{}: {}: {}", scope.file, where, what));
        };
        std::string unknown;
        if (!HasOnly(componentJson, {"type", "id", "enabled", "fields", "comment"}, unknown))
            componentError(fmt::format("unknown key '{}'", unknown));
        if (type == "Transform") {
            componentError("the Transform is set by the object's position, rotation and scale");
            return;
        }
        const ComponentRegistry::Entry* entry = ComponentRegistry::Find(type);
        if (!entry) {
            error(fmt::format("unknown component type '{}'", type));
            return;
        }
        std::unique_ptr<Component> component;
        // A throwing factory becomes an ordinary error, and the rest of the tree is still built.
        try {
            component = entry->create();
        } catch (const std::exception& e) {
            componentError(fmt::format("cannot be created: {}", e.what()));
            return;
        }
        if (!component) {
            componentError("cannot be created");
            return;
        }
        if (componentJson.contains("enabled")) {
            // Set before AddComponent(), so the object receives the component with its flag
            // already in place.
            if (componentJson["enabled"].is_boolean()) component->SetEnabled(componentJson["enabled"].get<bool>());
            else componentError("\"enabled\" must be a boolean");
        }
        const json* fields = nullptr;
        if (componentJson.contains("fields")) {
            if (componentJson["fields"].is_object()) fields = &componentJson["fields"];
            else componentError("\"fields\" must be an object");
        }
        Component* raw = object->AddComponent(std::move(component));
        // An object's components are listed before those of its children, so outer objects come
        // ahead of inner ones. The injection of contexts in TryInstantiateNodes() relies on this
        // order.
        created.push_back(raw);
        if (componentJson.contains("id")) {
            const json& id = componentJson["id"];
            if (!id.is_string() || id.get<std::string>().empty()) componentError("\"id\" must be a non-empty string");
            else if (!scope.components.emplace(id.get<std::string>(), raw).second)
                componentError(fmt::format("duplicate id '{}'", id.get<std::string>()));
        }
        // Queued even when there are no fields, because ApplyOverrides() finds components through
        // this list alone.
        pending.push_back(PendingFields{raw, entry->fields, fields, &scope, where});
    }

    const InstantiateOptions& m_options;
    Assets* m_assets;
    // The scope that references are looked up in; set only while ReadFields() runs.
    IdScope* m_current = nullptr;
    std::vector<std::unique_ptr<IdScope>> m_scopes;
    // Files whose nodes are under construction around the current scope, outermost first.
    std::vector<std::string> m_fileStack;
    std::vector<std::shared_ptr<TemplateAsset>> m_keepAlive;
    std::deque<json> m_ownedFields;  // merged override fields; a deque keeps their addresses
};

// The container of the nearest context of this instantiation above `component`
// (on its own object, unless it is that context); null: the caller's.
DI::Container* ContainerFor(const Component& component, const std::unordered_set<const Component*>& contexts,
                            const std::vector<GameObject*>& roots) {
    // Walks upwards, so the nearest context wins. With contexts on Root and Root/Module, a
    // component on Root/Module/Door gets Module's container, Module's context gets Root's, and
    // Root's context gets the caller's.
    for (GameObject* object = component.GetGameObject(); object; object = object->Parent()) {
        for (auto* context : object->GetComponents<GameObjectContext>())
            if (context != &component && contexts.count(context)) return context->GetContainer();
        // The walk ends at the new roots. What lies above them was there before, and its container
        // is for the caller to pass in.
        if (std::find(roots.begin(), roots.end(), object) != roots.end()) break;
    }
    return nullptr;
}

// Empties the list as well, so no pointer to a destroyed root gets back to the caller.
void DestroyAll(World& world, std::vector<GameObject*>& roots) {
    for (GameObject* root : roots) world.DestroyImmediate(root);
    roots.clear();
}

}  // namespace

// Runs the phases in order and turns exceptions from the hook or an injection into errors. On an
// error the root list is empty; a dry run that finds nothing returns neither roots nor errors.
InstantiateResult TryInstantiateNodes(const std::vector<const nlohmann::json*>& nodes, const std::string& file,
                                      const InstantiateOptions& options) {
    InstantiateResult result;
    World* world = World::Current();
    if (!world) {
        result.errors.push_back(file + ": cannot instantiate without a World");
        return result;
    }
    Scene* scene = options.scene;
    // With a parent the objects go into the parent's scene, so none is needed. Otherwise the
    // active scene serves, or a new one if no scene is active.
    if (!scene && !options.parent) {
        scene = world->ActiveScene();
        if (!scene) scene = world->CreateScene("Untitled");
    }
    Assets* assets = options.assets ? options.assets : Assets::Current();
    Builder builder(options, assets);
    // Declared outside the block, because the hooks that run at its end may destroy roots and the
    // handles are read after that.
    std::vector<Ref<GameObject>> rootRefs;
    {
        World::ConstructionScope construction(*world);
        for (const json* node : nodes) {
            // Every top node has a scope of its own, so ids need to be unique only within one
            // root's tree and references do not reach from one root to another.
            IdScope& scope = builder.NewScope(file);
            if (GameObject* root = builder.BuildNode(*node, options.parent, scene, scope, ""))
                result.roots.push_back(root);
        }
        builder.ReadFields();
        // The authoring checks run only when nothing has failed so far, so they look at components
        // whose fields have all been read.
        if (builder.errors.empty() && options.dryRun) {
            std::vector<std::string> problems;
            for (Component* c : builder.created) {
                problems.clear();
                c->CheckAuthoring(problems);
                for (const auto& problem : problems)
                    builder.errors.push_back(fmt::format("{}: object '{}', component '{}': {}", file,
                                                         c->GetGameObject()->Path(), c->TypeName(), problem));
            }
        }
        // A dry run stops here too, so neither the hook nor any injection runs for it.
        if (!builder.errors.empty() || options.dryRun) {
            // Nothing half-built stays: the tree goes before any hook has run.
            DestroyAll(*world, result.roots);
            result.errors = std::move(builder.errors);
            return result;
        }
        // Handles instead of raw pointers, because injecting one component may destroy another
        // further down the list; its entry then reads as null and is skipped.
        std::vector<Ref<Component>> alive(builder.created.begin(), builder.created.end());
        std::string failure;
        try {
            if (options.beforeInject) options.beforeInject(result.roots);
            if (options.container) {
                // Contexts first, outer before inner, so each object under
                // one is injected from the container the context has built.
                std::unordered_set<const Component*> contexts;
                for (Component* c : builder.created)
                    if (dynamic_cast<GameObjectContext*>(c)) contexts.insert(c);
                auto inject = [&](Component* c) {
                    // Written before each call, so the handler below can name the component that
                    // threw. If it is still empty there, no injection had begun and the message
                    // speaks of the installation instead.
                    failure = fmt::format("{}: object '{}', component '{}': injection failed: ", file,
                                          c->GetGameObject()->Path(), c->TypeName());
                    DI::Container* container = ContainerFor(*c, contexts, result.roots);
                    c->Inject(container ? *container : *options.container);
                };
                for (auto& ref : alive)
                    if (Component* c = ref.Get(); c && contexts.count(c)) inject(c);
                for (auto& ref : alive)
                    if (Component* c = ref.Get(); c && !contexts.count(c)) inject(c);
            }
        } catch (const std::exception& e) {
            result.errors.push_back((failure.empty() ? file + ": installation failed: " : failure) + e.what());
            DestroyAll(*world, result.roots);
            return result;
        }
        rootRefs.assign(result.roots.begin(), result.roots.end());
    }  // Awake, then OnEnable, in tree order
    // Awake or OnEnable may have destroyed a root, so the list is made again from the handles. It
    // can end up empty without any error.
    result.roots.clear();
    for (auto& ref : rootRefs)
        if (ref) result.roots.push_back(ref.Get());
    return result;
}

InstantiateResult TryInstantiate(const TemplateAsset& asset, const InstantiateOptions& options) {
    // An asset without a path is shown in messages by its display name.
    return TryInstantiateNodes({&asset.root}, asset.Path().empty() ? asset.DisplayName() : asset.Path(), options);
}

// For callers that only need the object: each error goes to the log, and the caller sees null.
GameObject* Instantiate(const TemplateAsset& asset, GameObject* parent, DI::Container* container) {
    InstantiateOptions options;
    options.parent = parent;
    options.container = container;
    InstantiateResult result = TryInstantiate(asset, options);
    for (const auto& e : result.errors) Log::Error("{}", e);
    return result ? result.Root() : nullptr;
}

GameObject* Instantiate(const std::shared_ptr<TemplateAsset>& asset, GameObject* parent, DI::Container* container) {
    if (!asset) {
        Log::Error("Cannot instantiate a missing template");
        return nullptr;
    }
    return Instantiate(*asset, parent, container);
}

}  // namespace Engine
