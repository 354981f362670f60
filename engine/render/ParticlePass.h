#pragma once

// Included by the renderer's own sources only.
#include <epoxy/gl.h>

#include <vector>

#include "engine/core/Math.h"

namespace Engine {

class Camera;

// Every live particle system a camera sees, as camera-facing quads blended
// over the scene (fogged like the meshes). Needs a current GL context.
class ParticlePass {
public:
    ParticlePass() = default;
    ParticlePass(const ParticlePass&) = delete;
    ParticlePass& operator=(const ParticlePass&) = delete;
    ~ParticlePass();

    bool Init();
    // `whiteTexture` stands in for systems without a texture.
    void Draw(const Camera& camera, const Matrix4x4& viewProj, GLuint whiteTexture, int& drawCalls);

private:
    struct ParticleVertex {
        float x, y, z;
        float r, g, b, a;
        float u, v;
    };

    GLuint m_program = 0, m_vao = 0, m_vbo = 0;
    GLint m_uViewProj = -1, m_uTex = -1, m_uUseTex = -1, m_uCameraPos = -1, m_uFogOn = -1, m_uFogColor = -1,
          m_uFogRange = -1;
    std::vector<ParticleVertex> m_vertices;  // kept: its capacity serves every frame
};

}  // namespace Engine
