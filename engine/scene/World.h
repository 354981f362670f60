#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/FrameLoop.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"

namespace Engine {

// The objects of a running program: its scenes and the life cycle of every
// component in them, driven by the frame loop's phases. One World is current
// at a time (the most recently constructed live one).
class World {
public:
    explicit World(FrameLoop& loop);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World* Current();
    FrameLoop& Loop() { return m_loop; }

    // Scenes. The first scene created becomes the active one.
    Scene* CreateScene(std::string name, int buildIndex = -1);
    Scene* ActiveScene() const { return m_active; }
    void SetActiveScene(Scene* scene);
    // Scenes in load order, without the keep-across-loads scene.
    std::vector<Scene*> LoadedScenes() const;
    Scene* FindScene(std::string_view name) const;
    // Destroys every object of the scene (with their disable/destroy hooks) and the scene.
    void UnloadScene(Scene* scene);
    // Moves a root object (or the root of a child's hierarchy) into the scene
    // that survives scene loads.
    void DontDestroyOnLoad(GameObject* object);
    Scene* KeptScene() { return m_kept.get(); }

    // Destroys the object at the end of the frame; a GameObject takes its
    // children and components with it. Destroying twice does nothing.
    void Destroy(Object* object);
    // Destroys now (tools and tests; never from inside the object's own hooks).
    void DestroyImmediate(Object* object);

    // While one lives, components attached to new objects wait for the scope's
    // end to Awake, so a whole template is injected before its first hook.
    class ConstructionScope {
    public:
        explicit ConstructionScope(World& world);
        ~ConstructionScope();
        ConstructionScope(const ConstructionScope&) = delete;
        ConstructionScope& operator=(const ConstructionScope&) = delete;
        // Components attached so far, in attachment order.
        const std::vector<Ref<Component>>& Components() const;

    private:
        World& m_world;
    };

    // Called by GameObject.
    void OnAttached(Component* component);
    void OnActiveChanged(GameObject* object, bool nowActive);
    void OnEnabledChanged(Component* component);

private:
    void RegisterUpdates(Component* component);
    void Unregister(Component* component);
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    void RunStarts();
    void FlushDestroyed();
    void ActivateComponent(Component* component);
    void DeactivateComponent(Component* component);
    void DestroyGameObjectNow(GameObject* object);
    void DestroyComponentNow(Component* component);
    void CallDestroyHooks(GameObject* object);
    void UnregisterTree(GameObject* object);
    template <typename Fn>
    void Guarded(Component* component, const char* hook, Fn&& fn);
    void CompactRegistry();

    FrameLoop& m_loop;
    World* m_previous = nullptr;
    std::vector<std::unique_ptr<Scene>> m_scenes;
    std::unique_ptr<Scene> m_kept;
    Scene* m_active = nullptr;

    std::vector<Component*> m_registry;  // components with per-frame hooks; null slots are compacted
    size_t m_holes = 0;
    int m_iterating = 0;
    std::vector<Ref<Component>> m_pendingStart;
    std::vector<Ref<Object>> m_pendingDestroy;
    std::vector<Ref<Object>> m_destroyBatch;
    int m_constructionDepth = 0;
    std::vector<Ref<Component>> m_constructed;
    std::vector<HookHandle> m_hooks;
};

}  // namespace Engine
