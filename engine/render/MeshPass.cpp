/*
 * Draws the meshes one camera can see with a single lit shader. Init links the program and must
 * succeed before Draw. Draw filters the registered renderers by state, layer and frustum, splits
 * them into an opaque and a blended list, sets the uniforms shared by the whole camera, then lets
 * DrawEntryNow set those of each mesh and issue its draw call. The caller binds the frame buffer,
 * viewport, depth test and culling beforehand; the shadow pass supplies the light matrix and the
 * depth texture.
 */
#include "engine/render/MeshPass.h"

#include <algorithm>

#include <glm/gtc/type_ptr.hpp>

#include "engine/graphics/Camera.h"
#include "engine/graphics/Frustum.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/Registry.h"
#include "engine/graphics/RenderSettings.h"
#include "engine/render/GlResources.h"
#include "engine/render/GlShader.h"
#include "engine/render/ShadowPass.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace Engine {

namespace {

const char* const kLitVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform mat4 uLightViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
out vec4 vLight;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = uNormalMat * aNormal;
    vUV = aUV;
    vLight = uLightViewProj * w;
    gl_Position = uViewProj * w;
}
)";

// The cut by uProgress uses the raw UV, before the texture scale and offset: at 0.25 only the
// quarter with the lowest vUV.x remains. Fog grows linearly with distance: with a range of 10 to
// 50, a point 30 away is half fog. The 1e-4 floor avoids a division by zero when both ends of the
// range are equal.
const char* const kLitFs = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
in vec4 vLight;
uniform vec4 uColor;
uniform sampler2D uTex;
uniform vec4 uTexST;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uEmission;
uniform vec3 uCameraPos;
uniform float uFogOn;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform float uAlpha;
uniform float uProgress;
uniform sampler2DShadow uShadowMap;
uniform float uShadowOn;
uniform float uShadowStrength;
out vec4 fragColor;
float Shadow() {
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 0.0;
    // Hardware compare with linear filtering: a 2 x 2 soft edge in one fetch
    // (cheap on a software rasteriser).
    return 1.0 - texture(uShadowMap, vec3(p.xy, p.z - 0.0015));
}
void main() {
    if (vUV.x > uProgress) discard;
    vec4 base = uColor * texture(uTex, vUV * uTexST.xy + uTexST.zw);
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float ndl = max(dot(n, -uLightDir), 0.0);
    float shadow = uShadowOn > 0.5 && ndl > 0.0 ? Shadow() * uShadowStrength : 0.0;
    vec3 lit = base.rgb * (uAmbient + uLightColor * ndl * (1.0 - shadow));
    vec3 rgb = mix(lit, base.rgb, clamp(uEmission, 0.0, 1.0));
    if (uFogOn > 0.5) {
        float f = clamp((length(vWorld - uCameraPos) - uFogRange.x) / max(uFogRange.y - uFogRange.x, 1e-4), 0.0, 1.0);
        rgb = mix(rgb, uFogColor, f);
    }
    fragColor = vec4(rgb, base.a * uAlpha);
}
)";

}  // namespace

MeshPass::~MeshPass() {
    if (m_lit.id) glDeleteProgram(m_lit.id);
}

bool MeshPass::Init() {
    m_lit.id = Gl::LinkProgram(kLitVs, kLitFs, "lit");
    if (!m_lit.id) return false;
    m_lit.Locate();
    return true;
}

// Layer 3 needs bit 3 of the mask, value 8. The range test comes first because shifting a 32-bit
// value by a negative count or by 32 and more is undefined.
bool MeshPass::Drawable(const MeshRenderer* r, uint32_t mask) {
    if (!r->IsActiveAndEnabled()) return false;
    const GameObject* go = r->GetGameObject();
    const int layer = go->Layer();
    return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0;
}

void MeshPass::Draw(const Camera& camera, const Matrix4x4& viewProj, const Light* light, const ShadowPass& shadows,
                    GLuint whiteTexture, int& drawCalls, int& triangles) {
    // Collect what this camera sees.
    const Vector3 eye = camera.GetTransform()->Position();
    const Frustum frustum(viewProj);
    m_opaque.clear();
    m_transparent.clear();
    for (MeshRenderer* r : Registry<MeshRenderer>::All()) {
        if (!Drawable(r, camera.cullingMask)) continue;
        Mesh* mesh = r->GetMesh();
        Material* material = r->GetMaterial().get();
        if (!mesh || !material) continue;
        // The entry borrows its pointers and holds the matrix by value, so the culling test and
        // the draw use the same pose. The lists are rebuilt on the next Draw.
        DrawEntry e{r, mesh, material, r->GetTransform()->LocalToWorldMatrix(), 0.0f};
        if (!frustum.Sees(mesh->GetBounds(), e.model)) continue;
        // Measured to the object's origin, the translation column of its matrix, not to the
        // nearest point of the mesh.
        e.distance = glm::length(Vector3(e.model[3]) - eye);
        // Any one of three signs makes a mesh blended. The 0.999 margin absorbs rounding: an alpha
        // of 0.9995 still counts as opaque.
        const bool blended = material->transparent || material->color.a < 0.999f ||
                             material->GetFloat("_Transparency", 1.0f) < 0.999f;
        (blended ? m_transparent : m_opaque).push_back(e);
    }
    // Blending depends on order, so the farthest goes first. Opaque meshes need no sorting, since
    // the depth test settles what hides what.
    std::sort(m_transparent.begin(), m_transparent.end(),
              [](const DrawEntry& a, const DrawEntry& b) { return a.distance > b.distance; });

    glUseProgram(m_lit.id);
    glUniformMatrix4fv(m_lit.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniformMatrix4fv(m_lit.lightViewProj, 1, GL_FALSE, glm::value_ptr(shadows.LightViewProj()));
    // Without a light this direction has no effect, because the black colour cancels its term and
    // only the ambient light remains.
    Vector3 lightDir(0.3f, -1.0f, 0.4f);
    Color lightColor(0, 0, 0, 1);
    float strength = 0.0f;
    if (light) {
        lightDir = glm::normalize(light->GetTransform()->Forward());
        lightColor = Color(light->color.r * light->intensity, light->color.g * light->intensity,
                           light->color.b * light->intensity);
        strength = light->shadows == LightShadows::None || !shadows.Ready() ? 0.0f : light->shadowStrength;
    }
    glUniform3f(m_lit.lightDir, lightDir.x, lightDir.y, lightDir.z);
    glUniform3f(m_lit.lightColor, lightColor.r, lightColor.g, lightColor.b);
    const Color& amb = RenderSettings::ambientLight;
    glUniform3f(m_lit.ambient, amb.r, amb.g, amb.b);
    glUniform3f(m_lit.cameraPos, eye.x, eye.y, eye.z);
    glUniform1f(m_lit.fogOn, RenderSettings::fog ? 1.0f : 0.0f);
    glUniform3f(m_lit.fogColor, RenderSettings::fogColor.r, RenderSettings::fogColor.g, RenderSettings::fogColor.b);
    glUniform2f(m_lit.fogRange, RenderSettings::fogStartDistance, RenderSettings::fogEndDistance);
    glUniform1i(m_lit.tex, 0);
    glUniform1i(m_lit.shadowMap, 1);
    glUniform1f(m_lit.shadowStrength, strength);
    // The shadow map stays on unit 1 for the whole pass, while each entry changes only unit 0.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadows.Texture());

    for (const DrawEntry& e : m_opaque) DrawEntryNow(e, whiteTexture, drawCalls, triangles);
    if (!m_transparent.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Blended surfaces test depth but do not write it, so one cannot hide another. Writing
        // must be on again afterwards, as glClear also obeys this mask.
        glDepthMask(GL_FALSE);
        for (const DrawEntry& e : m_transparent) DrawEntryNow(e, whiteTexture, drawCalls, triangles);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
}

void MeshPass::DrawEntryNow(const DrawEntry& e, GLuint whiteTexture, int& drawCalls, int& triangles) {
    const Gl::MeshBuffers* buffers = Gl::Upload(*e.mesh);
    if (!buffers || buffers->count == 0) return;
    const Material& m = *e.material;
    glUniformMatrix4fv(m_lit.model, 1, GL_FALSE, glm::value_ptr(e.model));
    // The inverse transpose keeps normals perpendicular under uneven scale: a scale of (2, 1, 1)
    // multiplies the normal's x by 0.5. The shader normalises the result.
    const glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(e.model)));
    glUniformMatrix3fv(m_lit.normalMat, 1, GL_FALSE, glm::value_ptr(normalMat));
    glUniform4f(m_lit.color, m.color.r, m.color.g, m.color.b, m.color.a);
    glUniform4f(m_lit.texST, m.mainTextureScale.x, m.mainTextureScale.y, m.mainTextureOffset.x,
                m.mainTextureOffset.y);
    glUniform1f(m_lit.emission, m.unlit ? 1.0f : m.GetFloat("_Emission", 0.0f));
    glUniform1f(m_lit.alpha, std::clamp(m.GetFloat("_Transparency", 1.0f), 0.0f, 1.0f));
    // The default of 2 lies beyond the usual UV range of 0 to 1, so a material without this value
    // is not cut.
    glUniform1f(m_lit.progress, m.HasFloat("_Progress") ? m.GetFloat("_Progress") : 2.0f);
    glUniform1f(m_lit.shadowOn, e.renderer->receiveShadows && !m.unlit ? 1.0f : 0.0f);
    glActiveTexture(GL_TEXTURE0);
    GLuint tex = m.mainTexture ? Gl::TextureId(*m.mainTexture) : 0;
    glBindTexture(GL_TEXTURE_2D, tex ? tex : whiteTexture);
    glBindVertexArray(buffers->vao);
    glDrawElements(GL_TRIANGLES, buffers->count, GL_UNSIGNED_INT, nullptr);
    ++drawCalls;
    triangles += buffers->count / 3;
}

}  // namespace Engine
