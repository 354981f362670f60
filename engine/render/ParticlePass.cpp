/*
 * Draws particle systems as quads that face the camera. Init links the program and records the
 * vertex layout in a vertex array, and must succeed before Draw. For each enabled, non-empty
 * system on a visible layer, Draw builds world-space vertices on the CPU, uploads them into one
 * shared buffer and issues one draw call. It changes blending, depth writes and culling for its
 * own use and sets them to fixed values at the end, not to what the caller had.
 */
#include "engine/render/ParticlePass.h"

#include <cstddef>

#include <glm/gtc/type_ptr.hpp>

#include "engine/graphics/Camera.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/graphics/Registry.h"
#include "engine/graphics/RenderSettings.h"
#include "engine/render/GlResources.h"
#include "engine/render/GlShader.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace Engine {

namespace {

// The vertices arrive in world space, so there is no model matrix and vWorld is simply the
// position, used for the fog distance.
const char* const kParticleVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUV;
uniform mat4 uViewProj;
out vec4 vColor;
out vec2 vUV;
out vec3 vWorld;
void main() {
    vColor = aColor;
    vUV = aUV;
    vWorld = aPos;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Fog changes the colour but leaves alpha alone, so a faint particle stays faint in the distance.
// Fragments of almost no alpha are dropped before blending.
const char* const kParticleFs = R"(#version 330 core
in vec4 vColor;
in vec2 vUV;
in vec3 vWorld;
uniform sampler2D uTex;
uniform float uUseTex;
uniform vec3 uCameraPos;
uniform float uFogOn;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 fragColor;
void main() {
    vec4 c = vColor;
    if (uUseTex > 0.5) c *= texture(uTex, vUV);
    else c.a *= smoothstep(1.0, 0.55, length(vUV * 2.0 - 1.0));
    if (uFogOn > 0.5) {
        float f = clamp((length(vWorld - uCameraPos) - uFogRange.x) / max(uFogRange.y - uFogRange.x, 1e-4), 0.0, 1.0);
        c.rgb = mix(c.rgb, uFogColor, f);
    }
    if (c.a <= 0.002) discard;
    fragColor = c;
}
)";

}  // namespace

ParticlePass::~ParticlePass() {
    if (m_program) glDeleteProgram(m_program);
    // GL ignores the name 0 here, so this also works when Init stopped before creating the
    // objects.
    glDeleteVertexArrays(1, &m_vao);
    glDeleteBuffers(1, &m_vbo);
}

bool ParticlePass::Init() {
    m_program = Gl::LinkProgram(kParticleVs, kParticleFs, "particle");
    if (!m_program) return false;
    m_uViewProj = glGetUniformLocation(m_program, "uViewProj");
    m_uTex = glGetUniformLocation(m_program, "uTex");
    m_uUseTex = glGetUniformLocation(m_program, "uUseTex");
    m_uCameraPos = glGetUniformLocation(m_program, "uCameraPos");
    m_uFogOn = glGetUniformLocation(m_program, "uFogOn");
    m_uFogColor = glGetUniformLocation(m_program, "uFogColor");
    m_uFogRange = glGetUniformLocation(m_program, "uFogRange");
    glGenVertexArrays(1, &m_vao);
    glGenBuffers(1, &m_vbo);
    glBindVertexArray(m_vao);
    // Each glVertexAttribPointer call stores the buffer bound at that moment in the vertex array,
    // so both must be bound first.
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), nullptr);
    glEnableVertexAttribArray(1);
    // A vertex is 9 floats, 36 bytes: position at 0, colour at 12, UV at 28. These calls must
    // follow any change to ParticleVertex.
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                          reinterpret_cast<void*>(offsetof(ParticleVertex, r)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                          reinterpret_cast<void*>(offsetof(ParticleVertex, u)));
    glBindVertexArray(0);
    return true;
}

void ParticlePass::Draw(const Camera& camera, const Matrix4x4& viewProj, GLuint whiteTexture, int& drawCalls) {
    const Transform* camT = camera.GetTransform();
    const Vector3 right = camT->Right(), up = camT->Up(), eye = camT->Position();
    glUseProgram(m_program);
    glUniformMatrix4fv(m_uViewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3f(m_uCameraPos, eye.x, eye.y, eye.z);
    glUniform1f(m_uFogOn, RenderSettings::fog ? 1.0f : 0.0f);
    glUniform3f(m_uFogColor, RenderSettings::fogColor.r, RenderSettings::fogColor.g, RenderSettings::fogColor.b);
    glUniform2f(m_uFogRange, RenderSettings::fogStartDistance, RenderSettings::fogEndDistance);
    glUniform1i(m_uTex, 0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Depth is still tested, so solid meshes hide particles behind them, but particles do not hide
    // each other. They are drawn in list order, without sorting.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(m_vao);
    // The vertex array does not carry the GL_ARRAY_BUFFER binding, and glBufferData below writes
    // to whatever is bound there.
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    for (ParticleSystem* ps : Registry<ParticleSystem>::All()) {
        if (!ps->IsActiveAndEnabled() || ps->ParticleCount() == 0) continue;
        const int layer = ps->GetGameObject()->Layer();
        if (layer < 0 || layer >= 32 || !(camera.cullingMask & (1u << layer))) continue;
        m_vertices.clear();
        const Color tint = ps->material ? ps->material->color : Color();
        for (const Particle& p : ps->Particles()) {
            // Half the size reaches from the centre to each edge: size 2 gives h = 1 and a quad 2
            // units wide. Corners a, b, c, d run from bottom left through bottom right and top
            // right to top left, split into triangles a-b-c and a-c-d.
            const float h = p.size * 0.5f;
            const Vector3 a = p.position + (-right - up) * h, b = p.position + (right - up) * h,
                          c = p.position + (right + up) * h, d = p.position + (-right + up) * h;
            const float r = p.color.r * tint.r, g = p.color.g * tint.g, bl = p.color.b * tint.b,
                        al = p.color.a * tint.a;
            const ParticleVertex quad[6] = {
                {a.x, a.y, a.z, r, g, bl, al, 0, 0}, {b.x, b.y, b.z, r, g, bl, al, 1, 0},
                {c.x, c.y, c.z, r, g, bl, al, 1, 1}, {a.x, a.y, a.z, r, g, bl, al, 0, 0},
                {c.x, c.y, c.z, r, g, bl, al, 1, 1}, {d.x, d.y, d.z, r, g, bl, al, 0, 1}};
            m_vertices.insert(m_vertices.end(), quad, quad + 6);
        }
        GLuint tex = ps->material && ps->material->mainTexture ? Gl::TextureId(*ps->material->mainTexture) : 0;
        glUniform1f(m_uUseTex, tex ? 1.0f : 0.0f);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex ? tex : whiteTexture);
        // New storage for each system lets the driver keep the old data for draws still in flight.
        // 100 particles give 600 vertices, 21600 bytes.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_vertices.size() * sizeof(ParticleVertex)),
                     m_vertices.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(m_vertices.size()));
        ++drawCalls;
    }
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace Engine
