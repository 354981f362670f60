#pragma once

// Included by the renderer's own sources only.
#include <epoxy/gl.h>

#include <vector>

#include "engine/core/Math.h"

namespace Engine {

class Camera;
class Light;
class Material;
class Mesh;
class MeshRenderer;
class ShadowPass;

// The lit meshes one camera sees: frustum-culled, opaque ones first, then the
// transparent ones back to front, with the light, fog and the shadow map.
// Needs a current GL context.
class MeshPass {
public:
    MeshPass() = default;
    MeshPass(const MeshPass&) = delete;
    MeshPass& operator=(const MeshPass&) = delete;
    ~MeshPass();

    bool Init();
    // `whiteTexture` stands in for materials without a texture.
    void Draw(const Camera& camera, const Matrix4x4& viewProj, const Light* light, const ShadowPass& shadows,
              GLuint whiteTexture, int& drawCalls, int& triangles);

    // Enabled and on a layer the mask shows.
    static bool Drawable(const MeshRenderer* r, uint32_t mask);

private:
    struct LitProgram {
        GLuint id = 0;
        GLint model, viewProj, normalMat, lightViewProj, color, tex, texST, lightDir, lightColor, ambient, emission,
            cameraPos, fogOn, fogColor, fogRange, alpha, progress, shadowMap, shadowOn, shadowStrength;
        void Locate() {
            auto u = [this](const char* n) { return glGetUniformLocation(id, n); };
            model = u("uModel"), viewProj = u("uViewProj"), normalMat = u("uNormalMat"),
            lightViewProj = u("uLightViewProj"), color = u("uColor"), tex = u("uTex"), texST = u("uTexST"),
            lightDir = u("uLightDir"), lightColor = u("uLightColor"), ambient = u("uAmbient"),
            emission = u("uEmission"), cameraPos = u("uCameraPos"), fogOn = u("uFogOn"), fogColor = u("uFogColor"),
            fogRange = u("uFogRange"), alpha = u("uAlpha"), progress = u("uProgress"), shadowMap = u("uShadowMap"),
            shadowOn = u("uShadowOn"), shadowStrength = u("uShadowStrength");
        }
    };
    struct DrawEntry {
        MeshRenderer* renderer;
        Mesh* mesh;
        Material* material;
        Matrix4x4 model;
        float distance;
    };

    void DrawEntryNow(const DrawEntry& e, GLuint whiteTexture, int& drawCalls, int& triangles);

    LitProgram m_lit;
    std::vector<DrawEntry> m_opaque, m_transparent;  // kept: their capacity serves every frame
};

}  // namespace Engine
