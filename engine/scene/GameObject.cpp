/*
 * Builds, searches and rearranges the tree of scene nodes. Ownership sits in unique_ptr lists,
 * either a parent's children or a scene's roots, while the parent, scene and Transform links are
 * raw back pointers that must be kept in step with those lists. Structural edits stamp the changed
 * node and its ancestors from one shared counter, so a cache can detect a change below it by
 * comparing numbers. Changes of parent or active flag then push the effective active state down
 * the subtree and notify the current World.
 */
#include "engine/scene/GameObject.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

namespace Engine {
namespace {
uint64_t g_hierarchyRevision = 0;
}  // namespace

void GameObject::MarkHierarchyChanged() {
    // The whole ancestor chain shares one new stamp. If the counter is at 7, this node and its
    // ancestors all get 8, while siblings keep their older values.
    const uint64_t stamp = ++g_hierarchyRevision;
    for (GameObject* up = this; up; up = up->m_parent) up->m_hierarchyRevision = stamp;
}

// The Transform goes straight into the list rather than through Attach, so World::OnAttached is
// not called for it and its owner and lifecycle flags are set by hand here.
GameObject::GameObject(std::string name, Scene* scene) : Object(std::move(name)), m_scene(scene) {
    auto transform = std::make_unique<Transform>();
    m_transform = transform.get();
    transform->m_gameObject = this;
    transform->m_wantsUpdates = false;
    transform->m_awoken = true;
    transform->m_started = true;
    m_components.push_back(std::move(transform));
}

// Left to the language, m_components would be destroyed before m_children, being declared after
// it. Popping from the back removes the newest component first and keeps the Transform at index 0
// until the end.
GameObject::~GameObject() {
    // Children first, then components, the Transform last.
    m_children.clear();
    while (m_components.size() > 1) m_components.pop_back();
    m_components.clear();
}

GameObject* GameObject::Create(std::string name) {
    World* world = World::Current();
    assert(world && "GameObject::Create needs a World");
    Scene* scene = world->ActiveScene();
    if (!scene) scene = world->CreateScene("Untitled");
    return scene->CreateGameObject(std::move(name));
}

GameObject* GameObject::Create(std::string name, GameObject* parent) {
    GameObject* object = Create(std::move(name));
    if (parent) object->SetParentObject(parent);
    return object;
}

GameObject* GameObject::Find(std::string_view name) {
    World* world = World::Current();
    if (!world) return nullptr;
    std::vector<Scene*> scenes = world->LoadedScenes();
    scenes.push_back(world->KeptScene());
    for (Scene* scene : scenes) {
        for (GameObject* root : scene->GetRootGameObjects()) {
            // An inactive root makes its whole subtree inactive, so nothing below it can match.
            if (!root->ActiveInHierarchy()) continue;
            if (root->Name() == name) return root;
            if (GameObject* found = root->FindDescendant(name); found && found->ActiveInHierarchy()) return found;
        }
    }
    return nullptr;
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    Attach(std::move(component));
    return raw;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    // The owner is set and the component stored before the World is told, so OnAttached sees a
    // component already in place.
    raw->m_gameObject = this;
    m_components.push_back(std::move(component));
    MarkHierarchyChanged();
    if (World* world = World::Current()) world->OnAttached(raw);
}

void GameObject::SetActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    MarkHierarchyChanged();
    RefreshActiveInHierarchy();
}

void GameObject::RefreshActiveInHierarchy() {
    bool now = m_activeSelf && (!m_parent || m_parent->m_activeInHierarchy);
    // Children depend on this node only through its effective state, so if that is unchanged the
    // subtree needs no visit. Setting a node active under an inactive parent stops here.
    if (now == m_activeInHierarchy) return;
    m_activeInHierarchy = now;
    World* world = World::Current();
    // Parents before children on activation; children before parents on deactivation.
    if (now && world) world->OnActiveChanged(this, true);
    // Hooks may add or remove children meanwhile: walk by index, re-reading the list.
    for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->RefreshActiveInHierarchy();
    if (!now && world) world->OnActiveChanged(this, false);
}

void GameObject::SetSceneRecursive(Scene* scene) {
    m_scene = scene;
    for (const auto& child : m_children) child->SetSceneRecursive(scene);
}

void GameObject::SetParentObject(GameObject* parent) {
    if (parent == m_parent) return;
    // Walking up from the new parent also catches parent == this. Without this check the subtree
    // would own itself and be cut off from its scene.
    for (GameObject* p = parent; p; p = p->m_parent) {
        if (p == this) {
            Log::Error("Cannot parent '{}' under its own descendant '{}'", Name(), parent->Name());
            return;
        }
    }
    std::unique_ptr<GameObject> self;
    if (m_parent) {
        // The old ancestors must be stamped while m_parent still points to them; the call at the
        // end reaches only the new chain.
        m_parent->MarkHierarchyChanged();
        auto& siblings = m_parent->m_children;
        auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == this; });
        // Ownership is held in self between the two lists, so erasing the emptied slot does not
        // delete this object.
        self = std::move(*it);
        siblings.erase(it);
    } else if (m_scene) {
        self = m_scene->TakeRoot(this);
    }
    if (!self) return;
    m_parent = parent;
    if (parent) {
        SetSceneRecursive(parent->m_scene);
        parent->m_children.push_back(std::move(self));
    } else if (m_scene) {
        m_scene->AddRoot(std::move(self));
    }
    // Local values stay as they were, so the world pose must be derived again under the new
    // parent.
    if (Transform* transform = GetTransform()) transform->MarkWorldStale();
    MarkHierarchyChanged();
    RefreshActiveInHierarchy();
}

GameObject* GameObject::FindChild(std::string_view path) const {
    if (path.empty()) return nullptr;
    auto slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (const auto& child : m_children) {
        if (child->Name() != head) continue;
        if (slash == std::string_view::npos) return child.get();
        // Siblings may share a name: for "a/b", if the first "a" has no "b", the loop goes on to
        // the next "a". A trailing slash leaves an empty remainder, which finds nothing.
        if (GameObject* found = child->FindChild(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

GameObject* GameObject::FindDescendant(std::string_view name) const {
    for (const auto& child : m_children)
        if (child->Name() == name) return child.get();
    for (const auto& child : m_children)
        if (GameObject* found = child->FindDescendant(name)) return found;
    return nullptr;
}

std::string GameObject::Path() const {
    return m_parent ? m_parent->Path() + "/" + Name() : Name();
}

int GameObject::SiblingIndex() const {
    if (m_parent) {
        const auto& siblings = m_parent->m_children;
        for (size_t i = 0; i < siblings.size(); ++i)
            if (siblings[i].get() == this) return static_cast<int>(i);
    } else if (m_scene) {
        const auto& roots = m_scene->m_roots;
        for (size_t i = 0; i < roots.size(); ++i)
            if (roots[i].get() == this) return static_cast<int>(i);
    }
    // Zero is also the answer for an object found in no list, so it does not prove first place.
    return 0;
}

void GameObject::SetSiblingIndex(int index) {
    if (!m_parent && !m_scene) return;
    auto& list = m_parent ? m_parent->m_children : m_scene->m_roots;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == this; });
    if (it == list.end()) return;
    auto self = std::move(*it);
    list.erase(it);
    // The limit is the size after removal. In [A, B, C], moving A to 1 gives [B, A, C], and an
    // index of 5 becomes 2, which is last.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, std::move(self));
    MarkHierarchyChanged();
}

}  // namespace Engine
