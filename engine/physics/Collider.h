#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Component.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>

namespace Engine {

class PhysicsWorld;
class Rigidbody;

// A shape on an object. It belongs to the nearest enabled Rigidbody up the
// hierarchy (compounded onto that body) or, without one, is static. Trigger
// colliders report overlaps instead of pushing.
class Collider : public Component {
public:
    ~Collider() override;
    std::string TypeName() const override { return "Collider"; }

    bool IsTrigger() const { return m_isTrigger; }
    void SetIsTrigger(bool trigger);
    const PhysicMaterial& Material() const { return m_material; }
    void SetMaterial(const PhysicMaterial& material);
    // The body this collider moves with, or null when static.
    Rigidbody* AttachedRigidbody() const { return m_body; }

    // Internal: the physics world builds and places the shape.
    virtual std::unique_ptr<btCollisionShape> BuildShape(const Vector3& scale) = 0;
    // Volume of the shape at this scale (mass distribution).
    virtual float Volume(const Vector3& scale) const = 0;
    // Offset of the shape from the object's origin, in the object's unscaled local space.
    virtual Vector3 ShapeOffset() const { return Vector3(0.0f); }
    // True when the shape is a triangle mesh (static or kinematic only).
    virtual bool IsConcave() const { return false; }
    // The layer its contacts were last filtered with (its object's layer).
    int FilterLayer() const { return m_layer; }

protected:
    Collider() = default;
    void OnEnable() override;
    void OnDisable() override;
    // A shape field changed: the world rebuilds the shape before the next step.
    void ShapeChanged();

private:
    friend class PhysicsWorld;
    friend class Rigidbody;

    bool m_isTrigger = false;
    PhysicMaterial m_material{};

    // Owned by the physics world while registered.
    PhysicsWorld* m_world = nullptr;
    Rigidbody* m_body = nullptr;              // attached body (non-owning)
    int m_slot = -1;                          // id in the world's collider table
    int m_childIndex = -1;                    // index in the body's compound, -1 when standalone
    bool m_shapeDirty = true;
    std::unique_ptr<btCollisionShape> m_shape;
    std::unique_ptr<btCollisionObject> m_object;  // static or trigger colliders: their own object
    Vector3 m_builtScale{1.0f};
    Vector3 m_lastPosition{0.0f};
    Quaternion m_lastRotation{1.0f, 0.0f, 0.0f, 0.0f};
    int m_layer = 0;
};

class BoxCollider final : public Collider {
public:
    std::string TypeName() const override { return "BoxCollider"; }
    const Vector3& Center() const { return m_center; }
    const Vector3& Size() const { return m_size; }
    void SetCenter(const Vector3& center);
    void SetSize(const Vector3& size);  // full extents; negative values are taken as positive

    std::unique_ptr<btCollisionShape> BuildShape(const Vector3& scale) override;
    float Volume(const Vector3& scale) const override;
    Vector3 ShapeOffset() const override { return m_center; }

private:
    Vector3 m_center{0.0f};
    Vector3 m_size{1.0f};
};

class SphereCollider final : public Collider {
public:
    std::string TypeName() const override { return "SphereCollider"; }
    const Vector3& Center() const { return m_center; }
    float Radius() const { return m_radius; }
    void SetCenter(const Vector3& center);
    void SetRadius(float radius);

    std::unique_ptr<btCollisionShape> BuildShape(const Vector3& scale) override;
    float Volume(const Vector3& scale) const override;
    Vector3 ShapeOffset() const override { return m_center; }

private:
    Vector3 m_center{0.0f};
    float m_radius = 0.5f;
};

class CapsuleCollider final : public Collider {
public:
    std::string TypeName() const override { return "CapsuleCollider"; }
    const Vector3& Center() const { return m_center; }
    float Radius() const { return m_radius; }
    float Height() const { return m_height; }  // end to end, at least 2 x radius
    int Direction() const { return m_direction; }  // 0: X, 1: Y, 2: Z
    void SetCenter(const Vector3& center);
    void SetRadius(float radius);
    void SetHeight(float height);
    void SetDirection(int axis);

    std::unique_ptr<btCollisionShape> BuildShape(const Vector3& scale) override;
    float Volume(const Vector3& scale) const override;
    Vector3 ShapeOffset() const override { return m_center; }

private:
    void Dimensions(const Vector3& scale, float& radius, float& cylinder) const;
    Vector3 m_center{0.0f};
    float m_radius = 0.5f;
    float m_height = 2.0f;
    int m_direction = 1;
};

// A mesh: as its convex hull (`convex`, any body) or as the triangles
// themselves (static or kinematic objects only; on a dynamic body the hull is used).
class MeshCollider final : public Collider {
public:
    MeshCollider();
    ~MeshCollider() override;
    std::string TypeName() const override { return "MeshCollider"; }
    bool Convex() const { return m_convex; }
    void SetConvex(bool convex);
    // Vertices in the object's local space; three indices per triangle.
    void SetMesh(std::vector<Vector3> vertices, std::vector<uint32_t> indices);
    const std::vector<Vector3>& Vertices() const { return m_vertices; }
    const std::vector<uint32_t>& Indices() const { return m_indices; }

    std::unique_ptr<btCollisionShape> BuildShape(const Vector3& scale) override;
    float Volume(const Vector3& scale) const override;
    bool IsConcave() const override;

private:
    bool m_convex = false;
    bool m_forceHull = false;  // set by the world when attached to a dynamic body
    std::vector<Vector3> m_vertices;
    std::vector<uint32_t> m_indices;
    std::vector<float> m_scaledVertices;  // what Bullet's triangle mesh reads
    std::vector<int> m_meshIndices;
    std::unique_ptr<btTriangleIndexVertexArray> m_meshArray;
    std::unique_ptr<btTriangleInfoMap> m_edgeInfo;  // internal-edge normals for smooth sliding
    friend class PhysicsWorld;
};

}  // namespace Engine
