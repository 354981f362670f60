/*
 * Owns a scene's root objects in order and hands out raw pointers to them. Taking a root out
 * passes its ownership to the caller, and adding one passes it back.
 */
#include "engine/scene/Scene.h"

#include <algorithm>

namespace Engine {

Scene::~Scene() = default;

GameObject* Scene::CreateGameObject(std::string name) {
    auto object = std::unique_ptr<GameObject>(new GameObject(std::move(name), this));
    GameObject* raw = object.get();
    m_roots.push_back(std::move(object));
    return raw;
}

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    out.reserve(m_roots.size());
    for (const auto& root : m_roots) out.push_back(root.get());
    return out;
}

std::unique_ptr<GameObject> Scene::TakeRoot(GameObject* root) {
    auto it = std::find_if(m_roots.begin(), m_roots.end(), [&](const auto& r) { return r.get() == root; });
    if (it == m_roots.end()) return nullptr;
    auto owned = std::move(*it);
    m_roots.erase(it);
    return owned;
}

void Scene::AddRoot(std::unique_ptr<GameObject> root, int index) {
    // With three roots, -1 and 4 append, while 3 inserts at the end, which is the same place.
    if (index < 0 || index > static_cast<int>(m_roots.size())) m_roots.push_back(std::move(root));
    else m_roots.insert(m_roots.begin() + index, std::move(root));
}

}  // namespace Engine
