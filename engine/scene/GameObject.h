#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace Engine {

class Scene;
class World;

// A node of a scene: a name, an active flag, a layer, children and
// components. The first component is always its Transform. A GameObject owns
// its children and components; root objects are owned by their scene.
class GameObject final : public Object {
public:
    // Creates a root object in the current World's active scene.
    static GameObject* Create(std::string name = "GameObject");
    // Creates a child of `parent` (local pose at the origin).
    static GameObject* Create(std::string name, GameObject* parent);
    // The first active object with this name in any loaded scene, or null.
    static GameObject* Find(std::string_view name);

    ~GameObject() override;

    Transform* GetTransform() const { return m_transform; }
    Scene* GetScene() const { return m_scene; }
    GameObject* Parent() const { return m_parent; }
    const std::vector<std::unique_ptr<GameObject>>& Children() const { return m_children; }

    bool ActiveSelf() const { return m_activeSelf; }
    bool ActiveInHierarchy() const { return m_activeInHierarchy; }
    void SetActive(bool active);

    int Layer() const { return m_layer; }
    void SetLayer(int layer) { m_layer = layer; }
    const std::string& Tag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }

    template <typename T, typename... Args>
        requires std::is_base_of_v<Component, T>
    T* AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        Attach(std::move(component));
        return raw;
    }
    // Adds a component made elsewhere (template instantiation).
    Component* AddComponent(std::unique_ptr<Component> component);

    template <typename T>
    T* GetComponent() const {
        for (const auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyRequested()) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyRequested()) out.push_back(t);
        return out;
    }
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !m_activeInHierarchy) return nullptr;
        if (T* own = GetComponent<T>()) return own;
        for (const auto& child : m_children)
            if (T* found = child->GetComponentInChildren<T>(includeInactive)) return found;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <typename T>
    T* GetComponentInParent() const {
        for (const GameObject* go = this; go; go = go->m_parent)
            if (T* found = go->GetComponent<T>()) return found;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return m_components; }

    // A child by name, or a descendant by "a/b/c" path; null when absent.
    GameObject* FindChild(std::string_view path) const;
    // The nearest descendant with this name (breadth of each level first).
    GameObject* FindDescendant(std::string_view name) const;
    // Slash-separated names from the root ("Level/Platforms/Start").
    std::string Path() const;
    int SiblingIndex() const;
    void SetSiblingIndex(int index);

    // Moves this object under `parent` (null: a root of its scene). The local
    // values are kept; Transform::SetParent keeps the world pose.
    void SetParentObject(GameObject* parent);

    // A stamp that moves on every change of the hierarchy at or below this
    // object: children added, removed or reordered, activation, components
    // added, removed, enabled, disabled or marked for destruction. Whoever
    // caches something derived from a subtree (the UI layout) keeps the stamp
    // it saw and compares. Values inside components are not covered.
    uint64_t HierarchyRevision() const { return m_hierarchyRevision; }
    // Gives this object and its ancestors a new stamp.
    void MarkHierarchyChanged();

private:
    friend class Scene;
    friend class World;
    GameObject(std::string name, Scene* scene);

    void Attach(std::unique_ptr<Component> component);
    void RefreshActiveInHierarchy();
    void SetSceneRecursive(Scene* scene);
    template <typename T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !m_activeInHierarchy) return;
        for (const auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyRequested()) out.push_back(t);
        for (const auto& child : m_children) child->CollectInChildren<T>(out, includeInactive);
    }

    Transform* m_transform = nullptr;
    Scene* m_scene = nullptr;
    GameObject* m_parent = nullptr;
    std::vector<std::unique_ptr<GameObject>> m_children;
    std::vector<std::unique_ptr<Component>> m_components;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = true;
    int m_layer = 0;
    std::string m_tag = "Untagged";
    uint64_t m_hierarchyRevision = 0;
};

}  // namespace Engine
