/*
 * Renders scene depth from a directional light into one square texture, which later shading can
 * compare against through the stored light matrix. Init must succeed with a GL context current
 * before Render does anything; Render then fits an orthographic box ahead of the main camera,
 * stores its matrix and draws each mesh that passes the caster tests. The matrix and the texture
 * belong together, since a lookup is right only with the matrix the depths were drawn with.
 */
#include "engine/render/ShadowPass.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Log.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Frustum.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/Registry.h"
#include "engine/render/GlResources.h"
#include "engine/render/GlShader.h"
#include "engine/render/MeshPass.h"
#include "engine/scene/Transform.h"

namespace Engine {

namespace {

const char* const kDepthVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uLightViewProj;
uniform mat4 uModel;
void main() { gl_Position = uLightViewProj * uModel * vec4(aPos, 1.0); }
)";

const char* const kDepthFs = R"(#version 330 core
void main() {}
)";

constexpr int kShadowSize = 1024;

}  // namespace

ShadowPass::~ShadowPass() {
    if (m_program) glDeleteProgram(m_program);
    glDeleteFramebuffers(1, &m_fbo);
    glDeleteTextures(1, &m_texture);
}

// False means only that the shader failed to build. An incomplete framebuffer still returns true
// but leaves m_ready false, which turns Render into a no-op.
bool ShadowPass::Init() {
    m_program = Gl::LinkProgram(kDepthVs, kDepthFs, "shadow");
    if (!m_program) return false;
    m_uLightViewProj = glGetUniformLocation(m_program, "uLightViewProj");
    m_uModel = glGetUniformLocation(m_program, "uModel");
    glGenTextures(1, &m_texture);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT,
                 GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Makes a shadow sampler return the result of a depth comparison instead of the raw depth;
    // with linear filtering, neighbouring results can be blended into softer edges.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &m_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_texture, 0);
    // There is no colour attachment, so colour drawing and reading are switched off.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    m_ready = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!m_ready) Log::Warning("Renderer: no shadow map on this GL; drawing without shadows");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

// An early return leaves the previous map and matrix untouched.
void ShadowPass::Render(const Camera* mainCamera, const Light* light, int& drawCalls) {
    if (!m_ready || !light || light->shadows == LightShadows::None || !mainCamera) return;
    const Transform* camT = mainCamera->GetTransform();
    const Transform* lightT = light->GetTransform();
    const Vector3 dir = glm::normalize(lightT->Forward());
    // Covers the part of the world in front of the camera where shadows read best.
    constexpr float radius = 22.0f;
    // The box is centred 22 * 0.6 = 13.2 units ahead of the camera and spans 44 units each way
    // across the light.
    const Vector3 focus = camT->Position() + camT->Forward() * (radius * 0.6f);
    // A nearly vertical light would be parallel to the Y axis and break the look-at basis, so Z
    // serves as up.
    const Vector3 up = std::abs(dir.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
    // With the eye 60 units back, depths 0.1 to 140 reach from 59.9 units before the focus to 80
    // beyond it.
    const Matrix4x4 view = glm::lookAtLH(focus - dir * 60.0f, focus, up);
    const Matrix4x4 proj = glm::orthoLH_NO(-radius, radius, -radius, radius, 0.1f, 140.0f);
    m_lightViewProj = proj * view;

    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glViewport(0, 0, kShadowSize, kShadowSize);
    // The clear obeys the depth write mask, so depth writes must be enabled on entry.
    glClear(GL_DEPTH_BUFFER_BIT);
    glUseProgram(m_program);
    glUniformMatrix4fv(m_uLightViewProj, 1, GL_FALSE, glm::value_ptr(m_lightViewProj));
    const Frustum frustum(m_lightViewProj);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes stored depths away from the light, more on steep slopes, so that lit surfaces don't
    // shadow themselves.
    glPolygonOffset(2.0f, 4.0f);
    glDisable(GL_CULL_FACE);
    for (MeshRenderer* r : Registry<MeshRenderer>::All()) {
        if (r->shadowCastingMode == ShadowCastingMode::Off || !MeshPass::Drawable(r, mainCamera->cullingMask)) continue;
        const Material* m = r->GetMaterial().get();
        // A mesh without a material still casts.
        if (m && m->transparent) continue;
        Mesh* mesh = r->GetMesh();
        if (!mesh) continue;
        const Matrix4x4 model = r->GetTransform()->LocalToWorldMatrix();
        // Tested against the light's box, so a caster outside the camera's view can still throw
        // its shadow into it.
        if (!frustum.Sees(mesh->GetBounds(), model)) continue;
        const Gl::MeshBuffers* buffers = Gl::Upload(*mesh);
        if (!buffers || buffers->count == 0) continue;
        glUniformMatrix4fv(m_uModel, 1, GL_FALSE, glm::value_ptr(model));
        glBindVertexArray(buffers->vao);
        glDrawElements(GL_TRIANGLES, buffers->count, GL_UNSIGNED_INT, nullptr);
        ++drawCalls;
    }
    // The shadow framebuffer, its viewport and the program stay bound on return.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_CULL_FACE);
}

}  // namespace Engine
