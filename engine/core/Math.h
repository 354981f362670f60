#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Engine {

// Engine conventions: Y up, Z forward (the depth axis), X right, left-handed.
// Euler angles are in degrees and apply Z, then X, then Y. Positive rotation
// about Y turns +Z toward +X.
using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;  // glm stores (w, x, y, z); construct with Quaternion(w, x, y, z)
using Matrix4x4 = glm::mat4;

// Linear RGBA in 0..1.
struct Color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;
};

}  // namespace Engine
