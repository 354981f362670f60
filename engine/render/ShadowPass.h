#pragma once

// Included by the renderer's own sources only.
#include <epoxy/gl.h>

#include "engine/core/Math.h"

namespace Engine {

class Camera;
class Light;

// The directional light's shadow map: a depth picture of the casters in
// front of the main camera, which the mesh pass samples. Needs a current GL
// context; without a usable depth target it reports not ready and the scene
// draws unshadowed.
class ShadowPass {
public:
    ShadowPass() = default;
    ShadowPass(const ShadowPass&) = delete;
    ShadowPass& operator=(const ShadowPass&) = delete;
    ~ShadowPass();

    bool Init();
    // Redraws the map for this frame (nothing without a light that casts).
    void Render(const Camera* mainCamera, const Light* light, int& drawCalls);

    bool Ready() const { return m_ready; }
    const Matrix4x4& LightViewProj() const { return m_lightViewProj; }
    GLuint Texture() const { return m_texture; }

private:
    GLuint m_program = 0, m_fbo = 0, m_texture = 0;
    GLint m_uLightViewProj = -1, m_uModel = -1;
    Matrix4x4 m_lightViewProj{1.0f};
    bool m_ready = false;
};

}  // namespace Engine
