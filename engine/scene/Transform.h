#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace Engine {

// Position, rotation and scale of a GameObject relative to its parent. The
// hierarchy itself lives in GameObject; Transform answers in both local and
// world space. The world pose is cached: a change of the local values or of
// the parent marks this transform and everything below it stale, and the
// next world read recomputes it from the nearest fresh ancestor (physics
// syncs and the renderer read poses per body and per camera every frame).
class Transform final : public Component {
public:
    Transform();
    std::string TypeName() const override { return "Transform"; }

    // Local space (relative to the parent).
    const Vector3& LocalPosition() const { return m_localPosition; }
    const Quaternion& LocalRotation() const { return m_localRotation; }
    const Vector3& LocalScale() const { return m_localScale; }
    void SetLocalPosition(const Vector3& p) {
        m_localPosition = p;
        MarkWorldStale();
    }
    void SetLocalRotation(const Quaternion& q) {
        m_localRotation = glm::normalize(q);
        MarkWorldStale();
    }
    void SetLocalScale(const Vector3& s) {
        m_localScale = s;
        MarkWorldStale();
    }
    Vector3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const Vector3& degrees);

    // World space.
    Vector3 Position() const;
    Quaternion Rotation() const;
    Vector3 LossyScale() const;
    void SetPosition(const Vector3& world);
    void SetRotation(const Quaternion& world);
    void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);
    Vector3 EulerAngles() const;
    void SetEulerAngles(const Vector3& degrees);

    Vector3 Forward() const;  // +Z of this transform in world space
    Vector3 Right() const;    // +X
    Vector3 Up() const;       // +Y

    Matrix4x4 LocalToWorldMatrix() const;
    Matrix4x4 WorldToLocalMatrix() const;
    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    Vector3 TransformDirection(const Vector3& local) const;  // rotation only
    Vector3 InverseTransformDirection(const Vector3& world) const;
    Vector3 TransformVector(const Vector3& local) const;  // rotation and scale
    void Translate(const Vector3& delta, bool relativeToSelf = true);
    void Rotate(const Vector3& eulerDegrees, bool relativeToSelf = true);
    void LookAt(const Vector3& worldTarget, const Vector3& worldUp = Vector3(0, 1, 0));

    // Hierarchy (delegates to the GameObjects).
    Transform* Parent() const;
    // Keeps the world pose when worldPositionStays, otherwise keeps the local values.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int ChildCount() const;
    Transform* GetChild(int index) const;
    // "a/b/c" relative to this transform; null when absent.
    Transform* Find(std::string_view path) const;
    Transform* Root() const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    bool IsChildOf(const Transform* ancestor) const;

    // This transform and its descendants must recompute their world pose
    // (the hierarchy calls it when the parent changes).
    void MarkWorldStale();

private:
    // Brings the cached world pose up to date.
    void RefreshWorld() const;

    Vector3 m_localPosition{0.0f};
    Quaternion m_localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 m_localScale{1.0f};
    // Stale implies every descendant is stale too, so marking stops at a stale one.
    mutable bool m_worldStale = true;
    mutable Matrix4x4 m_localToWorld{1.0f};
    mutable Quaternion m_worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
    mutable Vector3 m_worldScale{1.0f};
};

}  // namespace Engine
