/*
 * Builds a camera's left-handed view and projection matrices, projects world points through them,
 * and picks the main camera. The constructor and destructor keep a shared registry in step with
 * the living cameras, and the main camera is found by scanning it. The projection reads public
 * fields, so it clamps them on each call.
 */
#include "engine/graphics/Camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/graphics/Registry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace Engine {

Camera::Camera() { Registry<Camera>::Add(this); }
Camera::~Camera() { Registry<Camera>::Remove(this); }

Matrix4x4 Camera::ViewMatrix() const {
    const Transform* t = GetTransform();
    if (!t) return Matrix4x4(1.0f);
    const Vector3 eye = t->Position();
    return glm::lookAtLH(eye, eye + t->Forward(), t->Up());
}

Matrix4x4 Camera::ProjectionMatrix(float aspect) const {
    // The negated comparison also catches NaN, which fails every ordering test.
    if (!(aspect > 0.0f) || !std::isfinite(aspect)) aspect = 1.0f;
    const float nearPlane = nearClipPlane > 1e-4f ? nearClipPlane : 1e-4f;
    // Keeps the depth range from being empty: near 5 with far 2 gives a far plane of 5.001.
    const float farPlane = farClipPlane > nearPlane + 1e-3f ? farClipPlane : nearPlane + 1e-3f;
    if (orthographic) {
        const float h = orthographicSize > 1e-4f ? orthographicSize : 1e-4f;
        return glm::orthoLH_NO(-h * aspect, h * aspect, -h, h, nearPlane, farPlane);
    }
    const float fov = glm::clamp(fieldOfView, 1.0f, 179.0f);
    return glm::perspectiveLH_NO(glm::radians(fov), aspect, nearPlane, farPlane);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world, float aspect) const {
    const Vector4 view = ViewMatrix() * Vector4(world, 1.0f);
    const Vector4 clip = ProjectionMatrix(aspect) * view;
    const float w = std::abs(clip.w) > 1e-9f ? clip.w : 1e-9f;
    return Vector3(clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z);
}

Camera* Camera::Main() {
    Camera* first = nullptr;
    for (Camera* camera : Registry<Camera>::All()) {
        if (!camera->IsActiveAndEnabled() || camera->targetTexture) continue;
        if (camera->GetGameObject()->Tag() == "MainCamera") return camera;
        // Remembers a fallback but goes on scanning, since a later camera may carry the tag.
        if (!first) first = camera;
    }
    return first;
}

}  // namespace Engine
