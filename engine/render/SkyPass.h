#pragma once

// Included by the renderer's own sources only.
#include <epoxy/gl.h>

#include "engine/core/Math.h"

namespace Engine {

// The sky behind a camera that clears to it: one full-screen triangle shaded
// from the render settings' gradient (or skybox material). Needs a current GL context.
class SkyPass {
public:
    SkyPass() = default;
    SkyPass(const SkyPass&) = delete;
    SkyPass& operator=(const SkyPass&) = delete;
    ~SkyPass();

    bool Init();
    void Draw(const Matrix4x4& viewProj, int& drawCalls);

private:
    GLuint m_program = 0, m_emptyVao = 0;
    GLint m_uInvViewProj = -1, m_uSky = -1, m_uHorizon = -1, m_uGround = -1;
};

}  // namespace Engine
