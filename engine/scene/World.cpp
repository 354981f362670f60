/*
 * Owns the scenes and takes each component from attachment through Awake, OnEnable, Start and the
 * per-frame hooks to OnDisable and OnDestroy. GameObject reports attachments and flag changes,
 * which lead to ActivateComponent or DeactivateComponent. Components that want updates sit in a
 * registry walked by the frame hooks, and those not yet started wait in a queue served before
 * FixedUpdate and Update. Destroy only marks and queues; the end-of-frame flush runs the last
 * hooks and frees the memory. Hooks may create or destroy objects while these loops run, hence the
 * indexes, fixed counts and Ref handles.
 */
#include "engine/scene/World.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Routine.h"

namespace Engine {

namespace {
World* g_current = nullptr;
}

World::World(FrameLoop& loop) : m_loop(loop), m_previous(g_current) {
    g_current = this;
    // The kept scene stays outside m_scenes, so LoadedScenes, FindScene and UnloadScene never see
    // it.
    m_kept = std::make_unique<Scene>("DontDestroyOnLoad", -1);
    m_registry.reserve(256);
    m_pendingStart.reserve(64);
    m_pendingDestroy.reserve(64);
    m_destroyBatch.reserve(64);
    m_hooks.push_back(loop.AddHook(FramePhase::FixedUpdate, [this] { RunFixedUpdate(); }));
    m_hooks.push_back(loop.AddHook(FramePhase::Update, [this] { RunUpdate(); }));
    m_hooks.push_back(loop.AddHook(FramePhase::LateUpdate, [this] { RunLateUpdate(); }));
    m_hooks.push_back(loop.AddHook(FramePhase::EndOfFrame, [this] { FlushDestroyed(); }, 1000));
}

World::~World() {
    // The frame hooks capture this, so they are removed first. g_current is put back last, so
    // hooks called while the scenes are torn down still find a current world.
    for (auto hook : m_hooks) m_loop.RemoveHook(hook);
    while (!m_scenes.empty()) UnloadScene(m_scenes.back().get());
    while (!m_kept->m_roots.empty()) DestroyImmediate(m_kept->m_roots.front().get());
    if (g_current == this) g_current = m_previous;
}

World* World::Current() { return g_current; }

Scene* World::CreateScene(std::string name, int buildIndex) {
    m_scenes.push_back(std::make_unique<Scene>(std::move(name), buildIndex));
    Scene* scene = m_scenes.back().get();
    // This also picks a new active scene after the last one was unloaded and m_active went back to
    // null.
    if (!m_active) m_active = scene;
    return scene;
}

void World::SetActiveScene(Scene* scene) {
    // Null is ignored, so this call can't leave the world without an active scene once it has one.
    if (scene) m_active = scene;
}

std::vector<Scene*> World::LoadedScenes() const {
    std::vector<Scene*> out;
    for (const auto& scene : m_scenes) out.push_back(scene.get());
    return out;
}

Scene* World::FindScene(std::string_view name) const {
    for (const auto& scene : m_scenes)
        if (scene->Name() == name) return scene.get();
    return nullptr;
}

void World::UnloadScene(Scene* scene) {
    auto it = std::find_if(m_scenes.begin(), m_scenes.end(), [&](const auto& s) { return s.get() == scene; });
    // Null, an already unloaded scene and the kept scene all end here, because none of them is in
    // m_scenes.
    if (it == m_scenes.end()) return;
    scene->m_loaded = false;
    // Destroy hooks may destroy other roots at once or create new ones here
    // (their components already registered for updates): take whatever root
    // is first until none is left, never a list made beforehand.
    while (!scene->m_roots.empty()) DestroyImmediate(scene->m_roots.front().get());
    // Ownership moves to a local, so the Scene outlives the erase and is freed on return, after
    // m_active has stopped pointing at it.
    std::unique_ptr<Scene> owned = std::move(*it);
    m_scenes.erase(it);
    if (m_active == scene) m_active = m_scenes.empty() ? nullptr : m_scenes.front().get();
}

void World::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    GameObject* root = object;
    while (root->Parent()) root = root->Parent();
    if (root->m_scene == m_kept.get()) return;
    if (!root->m_scene) return;
    // TakeRoot hands over ownership, so the root belongs to this function until AddRoot below. A
    // null result means there is nothing to move.
    auto owned = root->m_scene->TakeRoot(root);
    if (!owned) return;
    root->SetSceneRecursive(m_kept.get());
    m_kept->AddRoot(std::move(owned));
}

// ---- life cycle -------------------------------------------------------------

template <typename Fn>
void World::Guarded(Component* component, const char* hook, Fn&& fn) {
    // A hook that throws a std::exception is logged and the caller goes on with the next
    // component. Callers set their state flags before the hook, so a failed Awake or Start is not
    // tried again.
    try {
        fn();
    } catch (const std::exception& error) {
        Log::Error("{} in {} of '{}': {}", hook, component->TypeName(),
                   component->GetGameObject() ? component->GetGameObject()->Path() : std::string("?"), error.what());
    }
}

void World::OnAttached(Component* component) {
    // Registering this early is harmless inside a construction scope: the update loops skip a
    // component until m_started is set.
    if (component->m_wantsUpdates) RegisterUpdates(component);
    if (m_constructionDepth > 0) {
        m_constructed.emplace_back(component);
        return;
    }
    if (component->GetGameObject()->ActiveInHierarchy()) ActivateComponent(component);
}

// Runs whichever of Awake and OnEnable is still due, so calling it again on an active component
// does nothing. Awake needs no enabled flag, while OnEnable needs both the flag and an active
// object.
void World::ActivateComponent(Component* component) {
    if (component->IsDestroyRequested()) return;
    if (!component->m_awoken) {
        component->m_awoken = true;
        Guarded(component, "Awake", [&] { component->Awake(); });
    }
    // Tested after Awake on purpose, since Awake may have disabled the component or deactivated
    // its object.
    if (component->m_enabled && !component->m_enabledCalled && component->GetGameObject()->ActiveInHierarchy()) {
        component->m_enabledCalled = true;
        Guarded(component, "OnEnable", [&] { component->OnEnable(); });
        // A component switched off and on before its first Start is queued twice; RunStarts drops
        // the second entry because m_started is set by then.
        if (!component->m_started && component->m_wantsUpdates) m_pendingStart.emplace_back(component);
    }
}

void World::DeactivateComponent(Component* component) {
    // Pairs the hooks: OnDisable runs only after an OnEnable that has not been answered yet.
    if (!component->m_enabledCalled) return;
    component->m_enabledCalled = false;
    Guarded(component, "OnDisable", [&] { component->OnDisable(); });
}

void World::OnActiveChanged(GameObject* object, bool nowActive) {
    if (m_constructionDepth > 0) return;  // the scope's end activates what is active
    // Components may be added by these hooks: iterate by index.
    for (size_t i = 0; i < object->m_components.size(); ++i) {
        Component* c = object->m_components[i].get();
        if (nowActive) ActivateComponent(c);
        else DeactivateComponent(c);
    }
}

void World::OnEnabledChanged(Component* component) {
    if (!component->m_awoken) return;  // Awake (on activation) will see the new flag
    // Enabling a component on an inactive object takes the else branch, which does nothing because
    // OnEnable has not run.
    if (component->m_enabled && component->GetGameObject()->ActiveInHierarchy()) ActivateComponent(component);
    else DeactivateComponent(component);
}

void World::RegisterUpdates(Component* component) {
    // The component remembers its slot, so Unregister finds it without a search.
    component->m_registryIndex = static_cast<int>(m_registry.size());
    m_registry.push_back(component);
}

void World::Unregister(Component* component) {
    if (component->m_registryIndex < 0) return;
    // The slot is emptied, not erased: erasing would shift the later components, making their
    // stored indexes wrong and upsetting a loop in progress.
    m_registry[static_cast<size_t>(component->m_registryIndex)] = nullptr;
    component->m_registryIndex = -1;
    ++m_holes;
}

void World::CompactRegistry() {
    // While an update loop runs, slots must not move under its index; the loop calls this again
    // when it is done.
    if (m_holes == 0 || m_iterating > 0) return;
    size_t out = 0;
    for (Component* c : m_registry) {
        if (!c) continue;
        c->m_registryIndex = static_cast<int>(out);
        // Writing during the walk is fine because out never passes the slot being read. With [A,
        // null, B], A stays at 0, B moves from 2 to 1 and the size becomes 2.
        m_registry[out++] = c;
    }
    m_registry.resize(out);
    m_holes = 0;
}

void World::RunStarts() {
    if (m_pendingStart.empty()) return;
    // Starts may create components that want starting too: they run next time.
    size_t count = m_pendingStart.size();
    for (size_t i = 0; i < count; ++i) {
        // Looked up by index each time, as Start may grow the queue, and through the Ref, as an
        // earlier Start may have destroyed this component.
        Component* c = m_pendingStart[i].Get();
        if (!c || c->m_started) continue;
        if (!c->IsActiveAndEnabled()) continue;  // OnEnable queues it again
        c->m_started = true;
        Guarded(c, "Start", [&] { c->Start(); });
    }
    // Removes only the entries visited. With 3 queued and 2 added by their Starts, the first 3 go
    // and the 2 stay for the next call.
    m_pendingStart.erase(m_pendingStart.begin(), m_pendingStart.begin() + static_cast<std::ptrdiff_t>(count));
}

// Calls HOOK on each started, active component. The count is taken beforehand, so components
// registered by a hook wait for the next pass, and m_iterating holds back compaction, so slot i
// keeps its meaning while hooks destroy others.
#define RAGFLIP_FOR_EACH_STARTED(HOOK)                                        \
    ++m_iterating;                                                          \
    const size_t count = m_registry.size();                                 \
    for (size_t i = 0; i < count; ++i) {                                    \
        Component* c = m_registry[i];                                       \
        if (!c || !c->m_started || !c->IsActiveAndEnabled()) continue;      \
        Guarded(c, #HOOK, [c] { c->HOOK(); });                              \
    }                                                                       \
    --m_iterating;                                                          \
    CompactRegistry();

void World::RunFixedUpdate() {
    RunStarts();
    RAGFLIP_FOR_EACH_STARTED(FixedUpdate)
}

void World::RunUpdate() {
    RunStarts();
    RAGFLIP_FOR_EACH_STARTED(Update)
}

// No RunStarts here: a component created during Update gets its Start before the next FixedUpdate
// or Update, and no LateUpdate until then.
void World::RunLateUpdate() { RAGFLIP_FOR_EACH_STARTED(LateUpdate) }

#undef RAGFLIP_FOR_EACH_STARTED

// ---- destruction ------------------------------------------------------------

void World::Destroy(Object* object) {
    if (!object || object->m_destroyRequested) return;
    if (dynamic_cast<Transform*>(object)) {
        Log::Error("Cannot destroy a Transform; destroy its GameObject instead");
        return;
    }
    // The mark takes effect at once although the object lives on until the flush:
    // ActivateComponent refuses marked components, and a second Destroy returns early.
    object->m_destroyRequested = true;
    if (auto* c = dynamic_cast<Component*>(object); c && c->GetGameObject()) c->GetGameObject()->MarkHierarchyChanged();
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        go->MarkHierarchyChanged();
        // Children are destroyed with their parent; mark them so lookups skip them.
        std::function<void(GameObject*)> mark = [&](GameObject* g) {
            for (const auto& component : g->m_components) component->m_destroyRequested = true;
            for (const auto& child : g->m_children) {
                child->m_destroyRequested = true;
                mark(child.get());
            }
        };
        mark(go);
    }
    // Only the object itself is queued. For a parent with two children, all three are marked but
    // one entry is added, since the children are freed with the parent.
    m_pendingDestroy.emplace_back(object);
}

void World::DestroyImmediate(Object* object) {
    if (!object) return;
    // The destroy mark is not tested here, because everything that FlushDestroyed passes in
    // already carries it.
    if (auto* go = dynamic_cast<GameObject*>(object)) DestroyGameObjectNow(go);
    else if (auto* c = dynamic_cast<Component*>(object)) DestroyComponentNow(c);
}

void World::FlushDestroyed() {
    // Destroy hooks may destroy more objects: keep going until none is left.
    while (!m_pendingDestroy.empty()) {
        // The batch is empty at this point, so the swap leaves an empty queue for hooks to add to
        // while the batch is walked. Both vectors keep their capacity.
        m_destroyBatch.swap(m_pendingDestroy);
        for (auto& ref : m_destroyBatch) {
            // Reads null when an earlier hook in this flush has already freed the object.
            Object* object = ref.Get();
            if (object) DestroyImmediate(object);
        }
        m_destroyBatch.clear();
    }
    CompactRegistry();
}

// Runs parent before children while the whole tree is still in memory, so a hook can still reach
// the objects around it. Indexes are used because hooks may add components or children.
void World::CallDestroyHooks(GameObject* object) {
    for (size_t i = 0; i < object->m_components.size(); ++i) {
        Component* c = object->m_components[i].get();
        if (c->m_awoken && c->m_wantsUpdates) {
            c->m_awoken = false;  // OnDestroy runs once
            Guarded(c, "OnDestroy", [&] { c->OnDestroy(); });
        }
    }
    for (size_t i = 0; i < object->m_children.size(); ++i) CallDestroyHooks(object->m_children[i].get());
}

// Must follow the destroy hooks, so that routines started and components added by OnDestroy are
// cleaned up too.
void World::UnregisterTree(GameObject* object) {
    for (const auto& c : object->m_components) {
        Unregister(c.get());
        Routines().StopAll(c.get());  // routines die with the component that started them
    }
    for (const auto& child : object->m_children) UnregisterTree(child.get());
}

void World::DestroyGameObjectNow(GameObject* object) {
    // OnDisable and OnDestroy hooks may free this very object; the handle is checked after each
    // round before the pointer is used again.
    Ref<GameObject> alive(object);
    object->m_destroyRequested = true;
    object->MarkHierarchyChanged();
    if (object->m_activeInHierarchy) {
        // Deactivate the whole tree so every enabled component sees OnDisable.
        object->m_activeSelf = false;
        object->RefreshActiveInHierarchy();
    }
    if (!alive) return;
    CallDestroyHooks(object);
    if (!alive) return;
    UnregisterTree(object);

    std::unique_ptr<GameObject> owned;
    if (GameObject* parent = object->m_parent) {
        auto& siblings = parent->m_children;
        auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == object; });
        if (it != siblings.end()) {
            // Taking ownership before the erase means the tree is freed only after the parent's
            // child list is whole again.
            owned = std::move(*it);
            siblings.erase(it);
        }
    } else if (object->m_scene) {
        owned = object->m_scene->TakeRoot(object);
    }
    // `owned` goes out of scope here: the tree is freed and its handles read null.
}

void World::DestroyComponentNow(Component* component) {
    GameObject* object = component->GetGameObject();
    // A Transform goes only with its GameObject.
    if (!object || component == object->GetTransform()) return;
    Ref<Component> alive(component);
    component->m_destroyRequested = true;
    object->MarkHierarchyChanged();
    DeactivateComponent(component);
    // OnDisable may have freed the component, so the handle is tested before its fields are read.
    // One that never awoke gets no OnDestroy.
    if (alive && component->m_awoken) {
        component->m_awoken = false;
        Guarded(component, "OnDestroy", [&] { component->OnDestroy(); });
    }
    if (!alive) return;
    Unregister(component);
    Routines().StopAll(component);
    auto& list = object->m_components;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == component; });
    if (it != list.end()) list.erase(it);
}

// ---- construction scope -----------------------------------------------------

World::ConstructionScope::ConstructionScope(World& world) : m_world(world) { ++m_world.m_constructionDepth; }

// This is the world's live list: it grows with each attachment and is emptied when the outermost
// scope ends.
const std::vector<Ref<Component>>& World::ConstructionScope::Components() const { return m_world.m_constructed; }

World::ConstructionScope::~ConstructionScope() {
    // With nested scopes only the outermost one runs the hooks, for everything collected by all of
    // them.
    if (--m_world.m_constructionDepth > 0) return;
    std::vector<Ref<Component>> constructed;
    // The list is taken over first, because an Awake below may open a new scope that fills
    // m_constructed again.
    constructed.swap(m_world.m_constructed);
    // Awake every component first, then enable them, as a loaded template does.
    for (auto& ref : constructed) {
        Component* c = ref.Get();
        // Components on inactive objects are left out; they awake when their object is activated.
        if (!c || c->m_awoken || c->IsDestroyRequested() || !c->GetGameObject()->ActiveInHierarchy()) continue;
        c->m_awoken = true;
        m_world.Guarded(c, "Awake", [&] { c->Awake(); });
    }
    // For components A and B the order is A.Awake, B.Awake, A.OnEnable, B.OnEnable.
    // ActivateComponent skips hooks that already ran during the first loop.
    for (auto& ref : constructed) {
        Component* c = ref.Get();
        if (c && c->GetGameObject()->ActiveInHierarchy()) m_world.ActivateComponent(c);
    }
}

}  // namespace Engine
