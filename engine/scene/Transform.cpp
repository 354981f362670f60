/*
 * Keeps an object's local position, rotation and scale usable in world space, converting to and
 * from Euler degrees, matrices and directions. World reads go through RefreshWorld, which brings
 * ancestors up to date first and then caches matrix, rotation and scale together. World setters
 * convert their input into the parent's space and end in the local setters, which mark the cached
 * pose stale here and below. Hierarchy calls are answered from the owning GameObject, so no parent
 * or child links are stored here.
 */
#include "engine/scene/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"

namespace Engine {

namespace {

constexpr float kDegToRad = 0.017453292519943295f;
constexpr float kRadToDeg = 57.29577951308232f;

// Euler angles apply Z, then X, then Y: q = qY * qX * qZ.
Quaternion FromEuler(const Vector3& degrees) {
    Quaternion qx = glm::angleAxis(degrees.x * kDegToRad, Vector3(1, 0, 0));
    Quaternion qy = glm::angleAxis(degrees.y * kDegToRad, Vector3(0, 1, 0));
    Quaternion qz = glm::angleAxis(degrees.z * kDegToRad, Vector3(0, 0, 1));
    return qy * qx * qz;
}

// Maps an angle into [0, 360). fmod keeps the sign, so -30 stays -30 and becomes 330. A tiny
// negative such as -0.000001 rounds to 360 after the addition, which the last test snaps to 0.
float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f) d += 360.0f;
    if (d >= 360.0f - 1e-4f) d = 0.0f;
    return d;
}

// Inverts FromEuler by reading the angles out of the rotation matrix. Pitch comes from asin and so
// lies within 90 degrees of zero before wrapping; other inputs return as an equivalent triple, for
// example (120, 0, 0) reads back as (60, 180, 180).
Vector3 ToEuler(const Quaternion& q) {
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    auto r = [&](int row, int col) { return m[col][row]; };  // glm is column-major
    // Rounding can push the element slightly past 1, where asin would return NaN.
    float sx = std::clamp(-r(1, 2), -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // Within about 0.8 degrees of straight up or down, the elements used below approach zero and
    // yaw and roll turn about the same axis. Only their combination survives: (90, 50, 20) reads
    // back as (90, 30, 0).
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(r(0, 2), r(2, 2));
        z = std::atan2(r(1, 0), r(1, 1));
    } else {  // gimbal lock: fold the roll into the yaw
        y = std::atan2(-r(2, 0), r(0, 0));
        z = 0.0f;
    }
    return {Wrap360(x * kRadToDeg), Wrap360(y * kRadToDeg), Wrap360(z * kRadToDeg)};
}

}  // namespace

Transform::Transform() { SetName("Transform"); }

Vector3 Transform::LocalEulerAngles() const { return ToEuler(m_localRotation); }
void Transform::SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(FromEuler(degrees)); }

void Transform::MarkWorldStale() {
    // Several setters in a row without a world read between them walk the subtree only once.
    if (m_worldStale) return;
    m_worldStale = true;
    if (GameObject* object = GetGameObject())
        for (const auto& child : object->Children())
            if (Transform* t = child->GetTransform()) t->MarkWorldStale();
}

void Transform::RefreshWorld() const {
    if (!m_worldStale) return;
    const Matrix4x4 local = glm::translate(Matrix4x4(1.0f), m_localPosition) * glm::mat4_cast(m_localRotation) *
                            glm::scale(Matrix4x4(1.0f), m_localScale);
    if (const Transform* parent = Parent()) {
        // The parent must be fresh before its cached values are used; the recursion ends at the
        // first ancestor that is not stale.
        parent->RefreshWorld();
        m_localToWorld = parent->m_localToWorld * local;
        m_worldRotation = parent->m_worldRotation * m_localRotation;
        // Multiplied per axis, ignoring rotation, so this is only approximate when a rotated child
        // sits under a non-uniform scale. A parent scale of (2, 1, 1) is reported unchanged by a
        // child turned 90 degrees about Z, although the matrix stretches that child's Y axis.
        m_worldScale = parent->m_worldScale * m_localScale;
    } else {
        m_localToWorld = local;
        m_worldRotation = m_localRotation;
        m_worldScale = m_localScale;
    }
    m_worldStale = false;
}

Transform* Transform::Parent() const {
    GameObject* parent = GetGameObject() ? GetGameObject()->Parent() : nullptr;
    return parent ? parent->GetTransform() : nullptr;
}

Matrix4x4 Transform::LocalToWorldMatrix() const {
    RefreshWorld();
    return m_localToWorld;
}

// Inverted anew on each call, not cached. Needs a non-zero scale on every axis up the chain, since
// a singular matrix has no inverse.
Matrix4x4 Transform::WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }

Vector3 Transform::Position() const {
    RefreshWorld();
    return Vector3(m_localToWorld[3]);
}

Quaternion Transform::Rotation() const {
    RefreshWorld();
    return m_worldRotation;
}

Vector3 Transform::LossyScale() const {
    RefreshWorld();
    return m_worldScale;
}

void Transform::SetPosition(const Vector3& world) {
    const Transform* parent = Parent();
    SetLocalPosition(parent ? parent->InverseTransformPoint(world) : world);
}

void Transform::SetRotation(const Quaternion& world) {
    const Transform* parent = Parent();
    // Solves parent * local = world, so the inverse goes on the left. With a parent yaw of 90, a
    // world yaw of 120 is stored as a local yaw of 30.
    SetLocalRotation(parent ? glm::inverse(parent->Rotation()) * world : world);
}

void Transform::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

Vector3 Transform::EulerAngles() const { return ToEuler(Rotation()); }
void Transform::SetEulerAngles(const Vector3& degrees) { SetRotation(FromEuler(degrees)); }

Vector3 Transform::Forward() const { return Rotation() * Vector3(0, 0, 1); }
Vector3 Transform::Right() const { return Rotation() * Vector3(1, 0, 0); }
Vector3 Transform::Up() const { return Rotation() * Vector3(0, 1, 0); }

Vector3 Transform::TransformPoint(const Vector3& local) const {
    return Vector3(LocalToWorldMatrix() * Vector4(local, 1.0f));
}
Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    return Vector3(WorldToLocalMatrix() * Vector4(world, 1.0f));
}
Vector3 Transform::TransformDirection(const Vector3& local) const { return Rotation() * local; }
Vector3 Transform::InverseTransformDirection(const Vector3& world) const {
    return glm::inverse(Rotation()) * world;
}
Vector3 Transform::TransformVector(const Vector3& local) const {
    // w = 0 drops the translation, while the w = 1 in TransformPoint keeps it.
    return Vector3(LocalToWorldMatrix() * Vector4(local, 0.0f));
}

void Transform::Translate(const Vector3& delta, bool relativeToSelf) {
    // The delta is rotated but not scaled, so the distance moved is in world units even under a
    // scaled parent.
    SetPosition(Position() + (relativeToSelf ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const Vector3& eulerDegrees, bool relativeToSelf) {
    Quaternion r = FromEuler(eulerDegrees);
    // Multiplying on the right turns about the object's own axes; multiplying on the left, as
    // below, turns about the world axes.
    if (relativeToSelf) SetLocalRotation(m_localRotation * r);
    else SetRotation(r * Rotation());
}

void Transform::LookAt(const Vector3& worldTarget, const Vector3& worldUp) {
    Vector3 forward = worldTarget - Position();
    // A target at the current position gives no direction, so the rotation is left as it is.
    if (glm::length(forward) < 1e-6f) return;
    forward = glm::normalize(forward);
    Vector3 up = worldUp;
    // An up vector parallel to the view direction would make the cross product zero and its
    // normalization invalid. World Y replaces it unless the view is itself nearly vertical, in
    // which case X does.
    if (glm::length(glm::cross(up, forward)) < 1e-6f) up = std::abs(forward.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
    // Left-handed basis: right = up x forward.
    Vector3 right = glm::normalize(glm::cross(up, forward));
    Vector3 trueUp = glm::cross(forward, right);
    // The columns are the images of local X, Y and Z, so looking along +Z with Y up gives the
    // identity.
    glm::mat3 basis(right, trueUp, forward);
    SetRotation(glm::quat_cast(basis));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    GameObject* self = GetGameObject();
    if (!self) return;
    // The world pose has to be read before the parent changes, because afterwards the same local
    // values describe a different pose.
    Vector3 position = Position();
    Quaternion rotation = Rotation();
    Vector3 scale = LossyScale();
    self->SetParentObject(parent ? parent->GetGameObject() : nullptr);
    if (worldPositionStays) {
        SetPosition(position);
        SetRotation(rotation);
        // Dividing by the new parent's scale restores the old world scale: 2 under a parent of 4
        // becomes a local 0.5. An axis where the parent is zero cannot be restored and takes the
        // world value directly.
        Vector3 parentScale = Parent() ? Parent()->LossyScale() : Vector3(1.0f);
        SetLocalScale(Vector3(parentScale.x != 0 ? scale.x / parentScale.x : scale.x,
                              parentScale.y != 0 ? scale.y / parentScale.y : scale.y,
                              parentScale.z != 0 ? scale.z / parentScale.z : scale.z));
    }
}

int Transform::ChildCount() const { return GetGameObject() ? static_cast<int>(GetGameObject()->Children().size()) : 0; }

Transform* Transform::GetChild(int index) const {
    const auto& children = GetGameObject()->Children();
    if (index < 0 || index >= static_cast<int>(children.size())) return nullptr;
    return children[static_cast<size_t>(index)]->GetTransform();
}

Transform* Transform::Find(std::string_view path) const {
    GameObject* found = GetGameObject()->FindChild(path);
    return found ? found->GetTransform() : nullptr;
}

Transform* Transform::Root() const {
    const Transform* t = this;
    while (t->Parent()) t = t->Parent();
    // The walk is const, and a transform without a parent returns itself.
    return const_cast<Transform*>(t);
}

int Transform::GetSiblingIndex() const { return GetGameObject()->SiblingIndex(); }
void Transform::SetSiblingIndex(int index) { GetGameObject()->SetSiblingIndex(index); }

// Counts the transform as its own child, so t.IsChildOf(t) is true; a null ancestor gives false.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->Parent())
        if (t == ancestor) return true;
    return false;
}

}  // namespace Engine
