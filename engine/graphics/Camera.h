#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Math.h"
#include "engine/graphics/Texture.h"
#include "engine/scene/Component.h"

namespace Engine {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

// Looks down its transform's +Z. Cameras draw in ascending `depth`; one with
// a target texture draws into it instead of the window.
class Camera final : public Component {
public:
    Camera();
    ~Camera() override;
    std::string TypeName() const override { return "Camera"; }

    bool orthographic = false;
    float fieldOfView = 60.0f;       // vertical, degrees (perspective)
    float orthographicSize = 5.0f;   // half the view's height in world units (orthographic)
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    float depth = 0.0f;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};
    uint32_t cullingMask = 0xffffffffu;  // layers drawn (bit n: layer n)
    std::shared_ptr<RenderTexture> targetTexture;

    Matrix4x4 ViewMatrix() const;
    // `aspect` is width / height of the target; bad values are treated as 1.
    Matrix4x4 ProjectionMatrix(float aspect) const;
    // (0,0) bottom-left to (1,1) top-right of the view; z is the distance along
    // the view direction.
    Vector3 WorldToViewportPoint(const Vector3& world, float aspect) const;

    // The enabled camera tagged "MainCamera", else the first enabled one
    // drawing to the window, or null.
    static Camera* Main();
};

}  // namespace Engine
