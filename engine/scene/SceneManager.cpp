/*
 * Loads and unloads scenes through work posted to the world's loop queue. Each request returns an
 * operation whose state is shared with that work. A load reads the scene file, makes room in the
 * world, instantiates the nodes and then finishes the state, which runs the completion handlers.
 * Scenes are found through a build list that is read once, when the manager is constructed.
 */
#include "engine/scene/SceneManager.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/scene/Assets.h"
#include "engine/scene/BuiltInLoaders.h"
#include "engine/scene/JsonFile.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/scene/World.h"

namespace Engine {

namespace Detail {
// Checks the outer shape only: the nodes under "roots" stay raw JSON and are judged when the scene
// is instantiated. An unknown key is noted as a problem, but the load still succeeds.
std::shared_ptr<Asset> LoadSceneAsset(const AssetLoadRequest& request, std::string& error) {
    nlohmann::json doc;
    if (!ReadJsonFile(request.file, doc, error)) return nullptr;
    if (!doc.is_object() || !doc.contains("roots") || !doc["roots"].is_array()) {
        error = "a scene is an object {\"name\": ..., \"roots\": [<object nodes>]}";
        return nullptr;
    }
    auto scene = std::make_shared<SceneAsset>();
    if (doc.contains("name")) {
        if (!doc["name"].is_string()) {
            error = "the scene's \"name\" must be a string";
            return nullptr;
        }
        scene->name = doc["name"].get<std::string>();
    }
    for (const auto& [key, value] : doc.items()) {
        (void)value;
        if (key != "name" && key != "roots" && key != "comment")
            request.problems.push_back(fmt::format("{}: unknown key '{}'", request.location.path, key));
    }
    // Moved out last, because the loop above still walks the document.
    scene->roots = std::move(doc["roots"]);
    return scene;
}
}  // namespace Detail

namespace {
SceneManager* g_currentManager = nullptr;
}

// Returns a reference, so an operation without a state needs a string that outlives the call.
const std::string& AsyncOperation::Error() const {
    static const std::string none;
    return m_state ? m_state->error : none;
}

void AsyncOperation::OnCompleted(std::function<void(const AsyncOperation&)> fn) const {
    if (!m_state) return;
    // A finished operation has already run and cleared its handlers, so a late one has to run here
    // or it would not run at all.
    if (m_state->done) {
        fn(*this);
        return;
    }
    // The handler holds a copy of the operation, which shares the state that holds the handler.
    // This ring keeps the state alive until the handlers are cleared on completion.
    AsyncOperation self = *this;
    m_state->completed.Add([self, fn = std::move(fn)] { fn(self); }).Release();  // as long as the operation
}

SceneManager::SceneManager(World& world, Assets& assets)
    : m_world(world), m_assets(assets), m_previous(g_currentManager) {
    // The initializer list has already saved the former manager, which the destructor puts back.
    g_currentManager = this;
    nlohmann::json doc;
    std::string error;
    const char* listPath = "scenes/build.json";
    if (!ReadJsonFile(assets.Root() / listPath, doc, error)) {
        // The build list stays empty in this case, so the manager still exists but each load by
        // name or index ends with an error.
        m_problems.push_back(fmt::format("{}: {}", listPath, error));
    } else if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
        m_problems.push_back(fmt::format("{}: expected an object with a \"scenes\" list", listPath));
    } else {
        const auto& list = doc["scenes"];
        for (size_t i = 0; i < list.size(); ++i) {
            const auto& e = list[i];
            std::string reason;
            if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("path") ||
                !e["path"].is_string()) {
                m_problems.push_back(fmt::format("{}: scene {}: expected {{\"name\": ..., \"path\": ...}}", listPath, i));
            } else if (!IsSafeAssetPath(e["path"].get<std::string>(), reason)) {
                m_problems.push_back(fmt::format("{}: scene {}: {}", listPath, i, reason));
            } else {
                m_buildList.push_back(BuildEntry{e["name"].get<std::string>(), e["path"].get<std::string>()});
                // Skips the placeholder below. If entry 1 of three is bad, the third scene still
                // has build index 2.
                continue;
            }
            // A bad entry keeps its index so later scenes keep theirs.
            m_buildList.push_back(BuildEntry{});
        }
    }
    for (const auto& p : m_problems) Log::Error("{}", p);
}

SceneManager::~SceneManager() {
    // Work that is still queued captures this manager; ending the lifetime sends it down the
    // shutdown branch in Later() instead.
    m_life.End();
    if (g_currentManager == this) g_currentManager = m_previous;
}

SceneManager* SceneManager::Current() { return g_currentManager; }

// Hands the caller an operation first and lets the queue run the work afterwards. Failures known
// at once, such as an unknown scene name, take the same way, so a caller can attach its handlers
// before the operation completes.
AsyncOperation SceneManager::Later(std::function<void(const std::shared_ptr<AsyncOperation::State>&)> work) {
    auto state = std::make_shared<AsyncOperation::State>();
    m_world.Loop().Queue().Post([alive = m_life.Watch(), state, work = std::move(work)] {
        // Checked before the work, which uses the manager. When the manager is gone the operation
        // still completes, with an error, so that nobody waits on it forever.
        if (alive.Alive()) work(state);
        else if (!state->done) {
            state->done = true;
            state->error = "the scene manager was shut down";
            state->completed.Invoke();
            state->completed.Clear();
        }
    });
    return AsyncOperation(state);
}

// Fills in the whole result before the handlers run, because they read it through the operation.
void SceneManager::Finish(const std::shared_ptr<AsyncOperation::State>& state, bool ok, std::string error) {
    state->done = true;
    state->ok = ok;
    state->progress = 1.0f;
    state->error = std::move(error);
    if (!ok) Log::Error("{}", state->error);
    state->completed.Invoke();
    state->completed.Clear();  // handlers may hold the operation: break the cycle
}

AsyncOperation SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode, SceneLoadOptions options) {
    int index = -1;
    // The search does not stop at a match, so the last entry with this name wins. Placeholders of
    // bad entries have no name and are passed over.
    for (size_t i = 0; i < m_buildList.size(); ++i)
        if (!m_buildList[i].name.empty() && m_buildList[i].name == name) index = static_cast<int>(i);
    if (index < 0) {
        std::string message = fmt::format("Cannot load scene '{}': it is not in the build list", name);
        return Later([this, message](const auto& state) { Finish(state, false, message); });
    }
    return LoadSceneAsync(index, mode, std::move(options));
}

// The index is not checked here; RunLoad() does that when the work runs and reports a bad one
// through the operation.
AsyncOperation SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode, SceneLoadOptions options) {
    return Later([this, buildIndex, mode, options = std::move(options)](const auto& state) {
        RunLoad(state, buildIndex, mode, options);
    });
}

void SceneManager::RunLoad(const std::shared_ptr<AsyncOperation::State>& state, int buildIndex, LoadSceneMode mode,
                           const SceneLoadOptions& options) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(m_buildList.size()) || m_buildList[static_cast<size_t>(buildIndex)].path.empty()) {
        Finish(state, false, fmt::format("Cannot load scene {}: no such build index", buildIndex));
        return;
    }
    const BuildEntry entry = m_buildList[static_cast<size_t>(buildIndex)];
    std::string error;
    // Read the file first: a missing or malformed scene leaves the loaded scenes alone.
    auto asset = m_assets.LoadNow<SceneAsset>(AssetKey{AssetKey::By::Path, entry.path}, error);
    if (!asset) {
        Finish(state, false, fmt::format("Cannot load scene '{}': {}", entry.name, error));
        return;
    }
    // Half way means that the file has been read; Finish() sets the rest.
    state->progress = 0.5f;
    if (mode == LoadSceneMode::Single)
        for (Scene* scene : m_world.LoadedScenes()) Unload(scene);

    Scene* scene = m_world.CreateScene(entry.name, buildIndex);
    // An additive scene becomes the active one only when there is none.
    if (mode == LoadSceneMode::Single || !m_world.ActiveScene()) m_world.SetActiveScene(scene);
    std::vector<const nlohmann::json*> nodes;
    // These pointers lead into the asset's JSON, which `asset` keeps alive during the call below.
    for (const auto& node : asset->roots) nodes.push_back(&node);
    InstantiateOptions instantiate;
    instantiate.scene = scene;
    instantiate.container = options.container;
    instantiate.beforeInject = options.installation;
    instantiate.assets = &m_assets;
    InstantiateResult result = TryInstantiateNodes(nodes, entry.path, instantiate);
    if (!result.errors.empty()) {
        // The failed instantiation has already destroyed its objects; this removes the scene that
        // was made for them.
        m_world.UnloadScene(scene);
        std::string message = fmt::format("Cannot load scene '{}':", entry.name);
        for (const auto& e : result.errors) message += "\n  " + e;
        Finish(state, false, message);
        return;
    }
    // Set before Finish(), so completion handlers can already read the scene. They run ahead of
    // the sceneLoaded event.
    state->scene = scene;
    Finish(state, true, {});
    sceneLoaded.Invoke(scene, mode);
}

void SceneManager::Unload(Scene* scene) {
    // Copied first, because the scene is gone by the time the event is raised.
    std::string name = scene->Name();
    int index = scene->BuildIndex();
    m_world.UnloadScene(scene);
    sceneUnloaded.Invoke(name, index);
}

AsyncOperation SceneManager::UnloadSceneAsync(std::string_view name) {
    return Later([this, name = std::string(name)](const auto& state) { RunUnload(state, name, -1, nullptr); });
}

AsyncOperation SceneManager::UnloadSceneAsync(int buildIndex) {
    return Later([this, buildIndex](const auto& state) { RunUnload(state, {}, buildIndex, nullptr); });
}

AsyncOperation SceneManager::UnloadSceneAsync(Scene* scene) {
    // Taken now, as the scene may no longer exist when the work runs.
    std::string name = scene ? scene->Name() : std::string();
    return Later([this, name, scene](const auto& state) { RunUnload(state, name, -1, scene); });
}

// Matches by pointer if there is one, else by a build index that is not negative, else by name;
// the first match in load order is unloaded. The pointer is compared but not followed, so a scene
// that has gone in the meantime just gives the "not loaded" error.
void SceneManager::RunUnload(const std::shared_ptr<AsyncOperation::State>& state, std::string name, int buildIndex,
                             Scene* scene) {
    Scene* target = nullptr;
    for (Scene* s : m_world.LoadedScenes()) {
        bool match = scene ? s == scene : (buildIndex >= 0 ? s->BuildIndex() == buildIndex : s->Name() == name);
        if (match) {
            target = s;
            break;
        }
    }
    if (!target) {
        std::string what = buildIndex >= 0 ? fmt::format("{}", buildIndex) : "'" + name + "'";
        Finish(state, false, fmt::format("Cannot unload scene {}: it is not loaded", what));
        return;
    }
    Unload(target);
    Finish(state, true, {});
}

int SceneManager::SceneCount() const { return static_cast<int>(m_world.LoadedScenes().size()); }

Scene* SceneManager::GetSceneAt(int index) const {
    auto scenes = m_world.LoadedScenes();
    return index >= 0 && index < static_cast<int>(scenes.size()) ? scenes[static_cast<size_t>(index)] : nullptr;
}

Scene* SceneManager::GetSceneByName(std::string_view name) const { return m_world.FindScene(name); }

Scene* SceneManager::GetSceneByBuildIndex(int buildIndex) const {
    // When a scene is loaded more than once, the earliest loaded copy is the answer.
    for (Scene* s : m_world.LoadedScenes())
        if (s->BuildIndex() == buildIndex) return s;
    return nullptr;
}

Scene* SceneManager::GetActiveScene() const { return m_world.ActiveScene(); }
void SceneManager::SetActiveScene(Scene* scene) { m_world.SetActiveScene(scene); }

}  // namespace Engine
