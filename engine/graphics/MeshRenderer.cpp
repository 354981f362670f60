/*
 * Keeps renderers in a global registry for as long as they live, pairs them at query time with the
 * mesh beside them on the object, and assembles ready-to-draw primitive objects.
 */
#include "engine/graphics/MeshRenderer.h"

#include "engine/graphics/Registry.h"
#include "engine/scene/GameObject.h"

namespace Engine {

MeshRenderer::MeshRenderer() { Registry<MeshRenderer>::Add(this); }
MeshRenderer::MeshRenderer(std::shared_ptr<Material> material) : MeshRenderer() { SetMaterial(std::move(material)); }
MeshRenderer::~MeshRenderer() { Registry<MeshRenderer>::Remove(this); }

// Returns a reference, so the empty case needs a static null pointer to refer to; a temporary
// would dangle.
const std::shared_ptr<Material>& MeshRenderer::GetMaterial() const {
    static const std::shared_ptr<Material> none;
    return m_materials.empty() ? none : m_materials.front();
}

void MeshRenderer::SetMaterial(std::shared_ptr<Material> material) {
    if (m_materials.empty()) m_materials.push_back(std::move(material));
    else m_materials.front() = std::move(material);
}

Mesh* MeshRenderer::GetMesh() const {
    GameObject* go = GetGameObject();
    if (!go) return nullptr;
    auto* filter = go->GetComponent<MeshFilter>();
    return filter ? filter->GetMesh().get() : nullptr;
}

GameObject* CreatePrimitiveObject(PrimitiveType type, std::shared_ptr<Material> material, GameObject* parent) {
    static const char* const names[] = {"Sphere", "Capsule", "Cylinder", "Cube", "Plane", "Quad", "Torus"};
    // The array follows the declaration order of PrimitiveType, so Sphere is 0 and Torus 6; a new
    // shape needs its name at the same position.
    const char* name = names[static_cast<int>(type)];
    GameObject* go = parent ? GameObject::Create(name, parent) : GameObject::Create(name);
    if (!go) return nullptr;
    go->AddComponent<MeshFilter>(Mesh::CreatePrimitive(type));
    go->AddComponent<MeshRenderer>(material ? std::move(material) : std::make_shared<Material>());
    return go;
}

}  // namespace Engine
