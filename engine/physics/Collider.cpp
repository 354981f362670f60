/*
 * Turns collider components into Bullet collision shapes and keeps the physics world informed
 * about them. Enabling registers a collider with the current world, disabling or destroying it
 * takes it out, and a setter that alters the shape goes through ShapeChanged, which marks it dirty
 * and notifies the world. BuildShape and Volume take the object's scale as an argument, so the
 * stored fields stay unscaled. The offset of a shape is not built into it but reported separately
 * by ShapeOffset.
 */
#include "engine/physics/Collider.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/scene/GameObject.h"

namespace Engine {

using namespace PhysicsDetail;

namespace {
constexpr float kPi = 3.14159265358979f;
// Floor for half extents and radii, so a collider of size zero still gives Bullet a shape with
// some thickness.
constexpr float kMinExtent = 1e-4f;

Vector3 Abs(const Vector3& v) { return Vector3(std::abs(v.x), std::abs(v.y), std::abs(v.z)); }
float MaxOf(float a, float b) { return a > b ? a : b; }
}  // namespace

Collider::~Collider() {
    // Covers a collider destroyed while still registered; otherwise the world would keep a
    // dangling pointer.
    if (m_world) PhysicsRegistration::RemoveCollider(*m_world, this);
}

void Collider::OnEnable() {
    if (PhysicsWorld* world = PhysicsWorld::Current()) {
        PhysicsRegistration::AddCollider(*world, this);
    } else {
        Log::Warning("Collider on '{}' enabled without a physics world; it stays inert",
                     GetGameObject() ? GetGameObject()->Path() : std::string("?"));
    }
}

void Collider::OnDisable() {
    if (m_world) PhysicsRegistration::RemoveCollider(*m_world, this);
}

void Collider::ShapeChanged() {
    // Set even without a world, so changes made before registration are not lost.
    m_shapeDirty = true;
    if (m_world) PhysicsRegistration::ColliderChanged(*m_world, this);
}

void Collider::SetIsTrigger(bool trigger) {
    if (m_isTrigger == trigger) return;
    m_isTrigger = trigger;
    // Trigger colliders have a collision object of their own, so a switch needs the same rebuild
    // as a new shape.
    ShapeChanged();
}

// Values are brought into range here. The shape does not depend on them, so nothing is marked
// dirty.
void Collider::SetMaterial(const PhysicMaterial& material) {
    m_material = material;
    m_material.bounciness = std::clamp(material.bounciness, 0.0f, 1.0f);
    m_material.dynamicFriction = std::max(0.0f, material.dynamicFriction);
    m_material.staticFriction = std::max(0.0f, material.staticFriction);
}

// ---- box ----------------------------------------------------------------

void BoxCollider::SetCenter(const Vector3& center) {
    m_center = center;
    ShapeChanged();
}

void BoxCollider::SetSize(const Vector3& size) {
    m_size = Abs(size);
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> BoxCollider::BuildShape(const Vector3& scale) {
    // Bullet wants half extents. A size of (2, 0, 2) at scale 1 gives (1, 0.0001, 1). For a
    // smallest half extent of 0.05 the margin below is 0.025 instead of 0.04.
    Vector3 half = glm::max(Abs(m_size * scale) * 0.5f, Vector3(kMinExtent));
    auto shape = std::make_unique<btBoxShape>(ToBt(half));
    // Keep the margin inside small boxes so thin plates stay solid.
    shape->setMargin(std::min(0.04f, std::min({half.x, half.y, half.z}) * 0.5f));
    return shape;
}

// Uses the size without the floor of BuildShape, so a flat box has volume zero.
float BoxCollider::Volume(const Vector3& scale) const {
    Vector3 s = Abs(m_size * scale);
    return s.x * s.y * s.z;
}

// ---- sphere -------------------------------------------------------------

void SphereCollider::SetCenter(const Vector3& center) {
    m_center = center;
    ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
    m_radius = std::abs(radius);
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> SphereCollider::BuildShape(const Vector3& scale) {
    Vector3 s = Abs(scale);
    // A Bullet sphere cannot be stretched, so the largest axis scale counts: radius 0.5 at scale
    // (1, 3, 2) becomes 1.5.
    float r = std::max(kMinExtent, m_radius * std::max({s.x, s.y, s.z}));
    return std::make_unique<btSphereShape>(r);
}

float SphereCollider::Volume(const Vector3& scale) const {
    Vector3 s = Abs(scale);
    float r = m_radius * std::max({s.x, s.y, s.z});
    return 4.0f / 3.0f * kPi * r * r * r;
}

// ---- capsule ------------------------------------------------------------

void CapsuleCollider::SetCenter(const Vector3& center) {
    m_center = center;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
    m_radius = std::abs(radius);
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    m_height = std::abs(height);
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    if (axis < 0 || axis > 2) {
        Log::Error("CapsuleCollider direction must be 0, 1 or 2 (got {}); keeping {}", axis, m_direction);
        return;
    }
    m_direction = axis;
    ShapeChanged();
}

// Scales the capsule and splits off the part between its caps, because Bullet's height leaves the
// caps out. Radius 0.5 and height 2 along Y at scale (1, 2, 3) give radius 1.5, full height 4 and
// cylinder 1. If the height is below two radii, the cylinder is 0 and a sphere remains.
void CapsuleCollider::Dimensions(const Vector3& scale, float& radius, float& cylinder) const {
    Vector3 s = Abs(scale);
    float along = s[m_direction];
    float across = m_direction == 0 ? MaxOf(s.y, s.z) : m_direction == 1 ? MaxOf(s.x, s.z) : MaxOf(s.x, s.y);
    radius = std::max(kMinExtent, m_radius * across);
    float height = m_height * along;
    cylinder = std::max(0.0f, height - 2.0f * radius);
}

std::unique_ptr<btCollisionShape> CapsuleCollider::BuildShape(const Vector3& scale) {
    float radius, cylinder;
    Dimensions(scale, radius, cylinder);
    if (m_direction == 0) return std::make_unique<btCapsuleShapeX>(radius, cylinder);
    if (m_direction == 2) return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
    // Bullet's plain capsule lies along Y, which is direction 1.
    return std::make_unique<btCapsuleShape>(radius, cylinder);
}

float CapsuleCollider::Volume(const Vector3& scale) const {
    float radius, cylinder;
    Dimensions(scale, radius, cylinder);
    // Cylinder and sphere together: pi r^2 c + 4/3 pi r^3, with pi r^2 taken out.
    return kPi * radius * radius * (cylinder + 4.0f / 3.0f * radius);
}

// ---- mesh ---------------------------------------------------------------

MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() = default;

void MeshCollider::SetConvex(bool convex) {
    m_convex = convex;
    ShapeChanged();
}

// Checks the mesh once here so that BuildShape can use the indices directly. Seven indices are cut
// to six; a single index out of range empties the whole mesh, which BuildShape then replaces with
// its placeholder.
void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<uint32_t> indices) {
    size_t usable = indices.size() - indices.size() % 3;
    if (usable != indices.size())
        Log::Warning("MeshCollider on '{}': index count {} is not a multiple of 3; the rest is ignored",
                     GetGameObject() ? GetGameObject()->Path() : std::string("?"), indices.size());
    indices.resize(usable);
    for (uint32_t index : indices) {
        if (index >= vertices.size()) {
            Log::Error("MeshCollider on '{}': index {} is outside {} vertices; mesh dropped",
                       GetGameObject() ? GetGameObject()->Path() : std::string("?"), index, vertices.size());
            // Clearing ends the life of the loop's iterators and of what they point at, so the
            // message comes before it and the break follows at once.
            vertices.clear();
            indices.clear();
            break;
        }
    }
    m_vertices = std::move(vertices);
    m_indices = std::move(indices);
    ShapeChanged();
}

bool MeshCollider::IsConcave() const { return !m_convex && !m_forceHull && !m_indices.empty(); }

std::unique_ptr<btCollisionShape> MeshCollider::BuildShape(const Vector3& scale) {
    m_meshArray.reset();
    if (m_vertices.empty()) {
        // Nothing to collide with: a tiny sphere keeps the bookkeeping uniform.
        return std::make_unique<btSphereShape>(kMinExtent);
    }
    if (!IsConcave()) {
        auto hull = std::make_unique<btConvexHullShape>();
        // The false argument puts off the bounds update, which would otherwise run for each point;
        // it is done once after the loop.
        for (const Vector3& v : m_vertices) hull->addPoint(ToBt(v * scale), false);
        hull->recalcLocalAabb();
        hull->optimizeConvexHull();
        return hull;
    }
    // Bullet's index array stores pointers to the vertices and indices and copies neither. Both
    // therefore live in members, and must not be resized while a shape built from them is in use.
    m_scaledVertices.resize(m_vertices.size() * 3);
    for (size_t i = 0; i < m_vertices.size(); ++i) {
        Vector3 v = m_vertices[i] * scale;
        m_scaledVertices[i * 3 + 0] = v.x;
        m_scaledVertices[i * 3 + 1] = v.y;
        m_scaledVertices[i * 3 + 2] = v.z;
    }
    m_meshIndices.assign(m_indices.begin(), m_indices.end());
    m_meshArray = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(m_meshIndices.size() / 3), m_meshIndices.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(m_vertices.size()), m_scaledVertices.data(), static_cast<int>(3 * sizeof(float)));
    auto mesh = std::make_unique<btBvhTriangleMeshShape>(m_meshArray.get(), true);
    m_edgeInfo = std::make_unique<btTriangleInfoMap>();
    // The shape keeps a pointer to this map, so the member has to outlive it.
    btGenerateInternalEdgeInfo(mesh.get(), m_edgeInfo.get());
    return mesh;
}

// Takes the volume of the scaled bounding box, not of the mesh itself. Each side has a floor, so a
// flat 2 x 0 x 3 mesh still yields 0.0006. The corners are compared after scaling, which keeps
// negative scales correct.
float MeshCollider::Volume(const Vector3& scale) const {
    if (m_vertices.empty()) return 0.0f;
    Vector3 lo = m_vertices[0] * scale, hi = lo;
    for (const Vector3& v : m_vertices) {
        lo = glm::min(lo, v * scale);
        hi = glm::max(hi, v * scale);
    }
    Vector3 e = hi - lo;
    return std::max(e.x, kMinExtent) * std::max(e.y, kMinExtent) * std::max(e.z, kMinExtent);
}

}  // namespace Engine
