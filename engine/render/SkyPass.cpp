/*
 * Paints a background gradient by turning each pixel back into a view direction and blending three
 * colours by its height. Init links the shader and looks up its uniforms, and must succeed before
 * Draw, which uploads the inverse matrix and the current colours. Draw leaves depth writes, depth
 * testing and culling switched on, whatever they were before.
 */
#include "engine/render/SkyPass.h"

#include <glm/gtc/type_ptr.hpp>

#include "engine/graphics/RenderSettings.h"
#include "engine/render/GlShader.h"

namespace Engine {

namespace {

// Vertex ids 0, 1 and 2 give (-1,-1), (3,-1) and (-1,3), a triangle that covers the whole clip
// square without a vertex buffer.
const char* const kSkyVs = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The direction runs from the pixel's near-plane point to its far-plane point, each divided by w.
// Exponents below 1 leave the horizon colour quickly: at dir.y = 0.1 the sky share is already
// about 0.28.
const char* const kSkyFs = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uSky;
uniform vec3 uHorizon;
uniform vec3 uGround;
out vec4 fragColor;
void main() {
    vec4 nearP = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 farP = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(farP.xyz / farP.w - nearP.xyz / nearP.w);
    vec3 c = dir.y >= 0.0 ? mix(uHorizon, uSky, pow(dir.y, 0.55)) : mix(uHorizon, uGround, pow(-dir.y, 0.35));
    fragColor = vec4(c, 1.0);
}
)";

}  // namespace

SkyPass::~SkyPass() {
    if (m_program) glDeleteProgram(m_program);
    glDeleteVertexArrays(1, &m_emptyVao);
}

bool SkyPass::Init() {
    m_program = Gl::LinkProgram(kSkyVs, kSkyFs, "sky");
    if (!m_program) return false;
    m_uInvViewProj = glGetUniformLocation(m_program, "uInvViewProj");
    m_uSky = glGetUniformLocation(m_program, "uSky");
    m_uHorizon = glGetUniformLocation(m_program, "uHorizon");
    m_uGround = glGetUniformLocation(m_program, "uGround");
    glGenVertexArrays(1, &m_emptyVao);
    return true;
}

void SkyPass::Draw(const Matrix4x4& viewProj, int& drawCalls) {
    const RenderSettings::Sky sky = RenderSettings::CurrentSky();
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);  // the full-screen triangle runs counter-clockwise
    glUseProgram(m_program);
    const Matrix4x4 inv = glm::inverse(viewProj);
    glUniformMatrix4fv(m_uInvViewProj, 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3f(m_uSky, sky.sky.r, sky.sky.g, sky.sky.b);
    glUniform3f(m_uHorizon, sky.horizon.r, sky.horizon.g, sky.horizon.b);
    glUniform3f(m_uGround, sky.ground.r, sky.ground.g, sky.ground.b);
    // The core profile refuses to draw without a bound vertex array, even when the shader reads no
    // attributes.
    glBindVertexArray(m_emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++drawCalls;
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

}  // namespace Engine
