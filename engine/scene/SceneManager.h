#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Lifetime.h"
#include "engine/core/Event.h"
#include "engine/scene/Asset.h"

namespace Engine {

class Assets;
class GameObject;
class Scene;
class World;

namespace DI {
class Container;
}

enum class LoadSceneMode { Single, Additive };

// A scene file (kind "scene"): {"name": "Game", "roots": [<object nodes>]}.
class SceneAsset final : public Asset {
public:
    std::string name;
    nlohmann::json roots = nlohmann::json::array();
};

// A scene load or unload in progress. It completes on a later frame, on the
// main thread; a failure completes it too, with an error.
class AsyncOperation {
public:
    struct State {
        bool done = false;
        bool ok = false;
        float progress = 0.0f;
        std::string error;
        Scene* scene = nullptr;  // the scene loaded (loads only; null once it is unloaded)
        Event<> completed;
    };

    AsyncOperation() = default;
    explicit AsyncOperation(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    bool IsValid() const { return m_state != nullptr; }
    bool IsDone() const { return m_state && m_state->done; }
    bool Succeeded() const { return m_state && m_state->done && m_state->ok; }
    float Progress() const { return m_state ? m_state->progress : 0.0f; }  // 0..1
    const std::string& Error() const;
    Scene* GetScene() const { return m_state ? m_state->scene : nullptr; }
    Event<>& Completed() { return m_state->completed; }
    // Runs `fn` when the operation completes (at once when it has).
    void OnCompleted(std::function<void(const AsyncOperation&)> fn) const;

private:
    std::shared_ptr<State> m_state;
};

struct SceneLoadOptions {
    // The scene's components are injected from this container before any Awake.
    DI::Container* container = nullptr;
    // An extra installation step run on the scene's root objects after they
    // are built and before injection (module parts bind themselves here).
    std::function<void(const std::vector<GameObject*>& roots)> installation;
};

// Scenes of the build list (assets/scenes/build.json: boot scene 0, game
// scene 1, ...), loaded by name or index, single or additive, always
// asynchronously. A single load unloads every loaded scene except the objects
// kept across loads (World::DontDestroyOnLoad).
class SceneManager {
public:
    struct BuildEntry {
        std::string name;
        std::string path;
    };

    SceneManager(World& world, Assets& assets);
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;
    static SceneManager* Current();

    const std::vector<BuildEntry>& BuildList() const { return m_buildList; }
    const std::vector<std::string>& Problems() const { return m_problems; }

    AsyncOperation LoadSceneAsync(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single,
                                  SceneLoadOptions options = {});
    AsyncOperation LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single,
                                  SceneLoadOptions options = {});
    AsyncOperation UnloadSceneAsync(std::string_view name);
    AsyncOperation UnloadSceneAsync(int buildIndex);
    AsyncOperation UnloadSceneAsync(Scene* scene);

    // Loaded scenes (without the kept-across-loads scene), in load order.
    int SceneCount() const;
    Scene* GetSceneAt(int index) const;
    Scene* GetSceneByName(std::string_view name) const;
    Scene* GetSceneByBuildIndex(int buildIndex) const;
    Scene* GetActiveScene() const;
    void SetActiveScene(Scene* scene);

    Event<Scene*, LoadSceneMode> sceneLoaded;
    // Name and build index of a scene that has just been unloaded (it is gone).
    Event<const std::string&, int> sceneUnloaded;

private:
    void RunLoad(const std::shared_ptr<AsyncOperation::State>& state, int buildIndex, LoadSceneMode mode,
                 const SceneLoadOptions& options);
    void RunUnload(const std::shared_ptr<AsyncOperation::State>& state, std::string name, int buildIndex,
                   Scene* scene);
    void Unload(Scene* scene);
    void Finish(const std::shared_ptr<AsyncOperation::State>& state, bool ok, std::string error);
    AsyncOperation Later(std::function<void(const std::shared_ptr<AsyncOperation::State>&)> work);

    World& m_world;
    Assets& m_assets;
    SceneManager* m_previous = nullptr;
    std::vector<BuildEntry> m_buildList;
    std::vector<std::string> m_problems;
    Lifetime m_life;  // queued work checks it
};

}  // namespace Engine
