#pragma once

#include <memory>
#include <vector>

#include "engine/graphics/Material.h"
#include "engine/graphics/Mesh.h"
#include "engine/scene/Component.h"

namespace Engine {

// Holds the mesh a MeshRenderer on the same object draws.
class MeshFilter final : public Component {
public:
    MeshFilter() = default;
    explicit MeshFilter(std::shared_ptr<Mesh> mesh) : m_mesh(std::move(mesh)) {}
    std::string TypeName() const override { return "MeshFilter"; }

    const std::shared_ptr<Mesh>& GetMesh() const { return m_mesh; }
    void SetMesh(std::shared_ptr<Mesh> mesh) { m_mesh = std::move(mesh); }

private:
    std::shared_ptr<Mesh> m_mesh;
};

enum class ShadowCastingMode { Off, On };

// Draws the MeshFilter's mesh of its object with its materials (the first
// material when there are several; the others are kept for swapping).
class MeshRenderer final : public Component {
public:
    MeshRenderer();
    explicit MeshRenderer(std::shared_ptr<Material> material);
    ~MeshRenderer() override;
    std::string TypeName() const override { return "MeshRenderer"; }

    const std::shared_ptr<Material>& GetMaterial() const;  // null when none
    void SetMaterial(std::shared_ptr<Material> material);
    const std::vector<std::shared_ptr<Material>>& Materials() const { return m_materials; }
    void SetMaterials(std::vector<std::shared_ptr<Material>> materials) { m_materials = std::move(materials); }
    // The mesh of the MeshFilter on the same object, or null.
    Mesh* GetMesh() const;

    ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
    bool receiveShadows = true;

private:
    std::vector<std::shared_ptr<Material>> m_materials;
};

// A primitive shape with its filter and renderer, as a new root object (or a
// child of `parent`).
GameObject* CreatePrimitiveObject(PrimitiveType type, std::shared_ptr<Material> material,
                                  GameObject* parent = nullptr);

}  // namespace Engine
