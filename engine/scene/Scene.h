#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"

namespace Engine {

// A set of root objects loaded together. Scenes are owned by the World.
class Scene {
public:
    Scene(std::string name, int buildIndex) : m_name(std::move(name)), m_buildIndex(buildIndex) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return m_name; }
    int BuildIndex() const { return m_buildIndex; }
    bool IsLoaded() const { return m_loaded; }

    // A new root object of this scene.
    GameObject* CreateGameObject(std::string name = "GameObject");
    std::vector<GameObject*> GetRootGameObjects() const;
    size_t RootCount() const { return m_roots.size(); }

private:
    friend class GameObject;
    friend class World;

    std::unique_ptr<GameObject> TakeRoot(GameObject* root);
    void AddRoot(std::unique_ptr<GameObject> root, int index = -1);

    std::string m_name;
    int m_buildIndex;
    bool m_loaded = true;
    std::vector<std::unique_ptr<GameObject>> m_roots;
};

}  // namespace Engine
