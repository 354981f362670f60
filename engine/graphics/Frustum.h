#pragma once

#include <algorithm>

#include "engine/core/Math.h"
#include "engine/graphics/Mesh.h"

namespace Engine {

// The six planes of a view volume (GL clip space), each as (normal, distance).
struct Frustum {
    Vector4 planes[6];
    explicit Frustum(const Matrix4x4& m) {
        const Matrix4x4 t = glm::transpose(m);
        planes[0] = t[3] + t[0];
        planes[1] = t[3] - t[0];
        planes[2] = t[3] + t[1];
        planes[3] = t[3] - t[1];
        planes[4] = t[3] + t[2];
        planes[5] = t[3] - t[2];
        for (Vector4& p : planes) p /= std::max(glm::length(Vector3(p)), 1e-12f);
    }
    // The bounds (mesh space) as a sphere in world space against every plane:
    // never false for something in view, now and then true for something just outside.
    bool Sees(const Bounds& b, const Matrix4x4& model) const {
        const Vector3 centre = Vector3(model * Vector4(b.center, 1.0f));
        const float scale = std::max({glm::length(Vector3(model[0])), glm::length(Vector3(model[1])),
                                      glm::length(Vector3(model[2]))});
        const float radius = glm::length(b.extents) * scale;
        for (const Vector4& p : planes)
            if (glm::dot(Vector3(p), centre) + p.w < -radius) return false;
        return true;
    }
};

}  // namespace Engine
