/*
 * Opens an SDL window with an OpenGL 3.3 core context and draws the scene into it each frame.
 * Create builds an Impl and hooks it into the frame loop: the input phase pumps window events; the
 * render phase draws, saves screenshots that are due and swaps. Within a frame the shadow map
 * comes first, then each camera with its background, meshes and particles, then the UI.
 * RenderShadows leaves the light matrix in Impl for RenderCamera, and the first GL error sets a
 * flag that stops all later drawing.
 */
#include "engine/render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Frustum.h"
#include "engine/render/GlResources.h"
#include "engine/render/GlShader.h"
#include "engine/render/ImageDecoder.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/graphics/Registry.h"
#include "engine/graphics/RenderSettings.h"
#include "engine/render/UiPass.h"
#include "engine/scene/GameObject.h"

namespace Engine {

namespace {

// The world position is also taken into the light's clip space here, so the fragment shader can
// look up the shadow map. The attribute locations must match the layout of the mesh vertex arrays.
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

// This must place a vertex just as vLight does in the lit shader, or the stored and compared
// depths would not belong to the same point.
const char* const kDepthVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uLightViewProj;
uniform mat4 uModel;
void main() { gl_Position = uLightViewProj * uModel * vec4(aPos, 1.0); }
)";

// Depth is written without any shader output, and the shadow frame buffer has no colour to fill.
const char* const kDepthFs = R"(#version 330 core
void main() {}
)";

// The vertex number alone gives the corners (-1, -1), (3, -1) and (-1, 3), one triangle that
// covers the whole screen, so no vertex buffer is needed. Its z equals w, which puts it at the far
// plane.
const char* const kSkyVs = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Each pixel is taken back to a near and a far world point, and their difference is the view
// direction; the division by w must come before the subtraction. At dir.y = 0 both branches give
// the horizon colour. The exponents below 1 make the change quickest there: at 0.1 the sky has
// about 28% of its colour, at -0.1 the ground about 45%.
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

// The locations have no initial value, so Locate must run after id holds a linked program and
// before the first draw. A uniform that the linker dropped gets -1, which glUniform calls silently
// ignore.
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

// One visible mesh of the camera being drawn. The pointers are borrowed, and the lists that hold
// these entries are refilled for each camera.
struct DrawEntry {
    MeshRenderer* renderer;
    Mesh* mesh;
    Material* material;
    Matrix4x4 model;
    float distance;
};

// Tightly packed floats in the layout that Init describes to GL; a change of fields or order must
// be made in both places.
struct ParticleVertex {
    float x, y, z;
    float r, g, b, a;
    float u, v;
};

// Texels along each side. RenderShadows spreads them over 44 world units, about 0.043 units per
// texel, so a wider area with the same size gives coarser shadows.
constexpr int kShadowSize = 1024;


const char* GlErrorName(GLenum e) {
    switch (e) {
        case GL_INVALID_ENUM: return "invalid enum";
        case GL_INVALID_VALUE: return "invalid value";
        case GL_INVALID_OPERATION: return "invalid operation";
        case GL_OUT_OF_MEMORY: return "out of memory";
        case GL_INVALID_FRAMEBUFFER_OPERATION: return "invalid framebuffer operation";
        default: return "unknown error";
    }
}

}  // namespace

// Holds the window, the context and the GL objects, and may be destroyed at any stage of Create:
// fields start as null or 0, and the destructor frees what is there.
struct Renderer::Impl {
    // Stays null until set-up has succeeded, which tells the destructor whether there are hooks to
    // remove.
    FrameLoop* loop = nullptr;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    HookHandle inputHook, renderHook;
    int width = 0, height = 0;
    // Set by CheckErrors and not cleared again: from then on Render draws nothing and Save
    // refuses.
    bool failed = false;
    // Forces the first ApplyVsync through, even when the wanted state equals the initial false.
    bool vsyncApplied = false;
    bool vsyncState = false;
    Stats stats;

    LitProgram lit;
    GLuint depthProgram = 0, skyProgram = 0, particleProgram = 0;
    GLint depthLightViewProj = -1, depthModel = -1;
    GLint skyInv = -1, skySky = -1, skyHorizon = -1, skyGround = -1;
    GLint pViewProj = -1, pTex = -1, pUseTex = -1, pCameraPos = -1, pFogOn = -1, pFogColor = -1, pFogRange = -1;
    // The core profile demands a bound vertex array for every draw, even for the sky triangle,
    // which has no attributes.
    GLuint emptyVao = 0;
    GLuint particleVao = 0, particleVbo = 0;
    GLuint shadowFbo = 0, shadowTex = 0;
    GLuint whiteTex = 0;
    // Keeps its last value when RenderShadows returns early. That does no harm, since RenderCamera
    // then sets the shadow strength to 0.
    Matrix4x4 lightViewProj{1.0f};
    bool shadowsReady = false;

    std::vector<DrawEntry> opaque, transparent;
    std::vector<ParticleVertex> particleVerts;
    std::vector<Camera*> cameras;
    std::unique_ptr<UiPass> ui;

    struct PendingShot {
        std::string path;
        double at;
    };
    std::vector<PendingShot> shots;  // waiting, in the order asked for
    ScreenshotState screenshot = ScreenshotState::None;

    // The order matters. The hooks go first because they hold a raw pointer to this object. The UI
    // and the GL objects go while their context still exists, and ContextLost is told before it is
    // deleted. The window outlives its context, and SDL video is closed last.
    ~Impl() {
        if (loop) {
            loop->RemoveHook(inputHook);
            loop->RemoveHook(renderHook);
        }
        if (context) {
            ui.reset();
            GLuint programs[] = {lit.id, depthProgram, skyProgram, particleProgram};
            for (GLuint p : programs)
                if (p) glDeleteProgram(p);
            glDeleteVertexArrays(1, &emptyVao);
            glDeleteVertexArrays(1, &particleVao);
            glDeleteBuffers(1, &particleVbo);
            glDeleteFramebuffers(1, &shadowFbo);
            glDeleteTextures(1, &shadowTex);
            glDeleteTextures(1, &whiteTex);
            Gl::ContextLost();
            SDL_GL_DeleteContext(context);
        }
        if (window) SDL_DestroyWindow(window);
        QuitVideo();
    }

    // The last SDL user shuts SDL down; audio or controllers may still use it.
    static void QuitVideo() {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }

    // Needs a current context. A missing program, a failed UI set-up or a GL error makes it return
    // false; a missing shadow map only switches shadows off. Nothing is cleaned up here on
    // failure, as the destructor does that.
    bool Init() {
        lit.id = Gl::LinkProgram(kLitVs, kLitFs, "lit");
        depthProgram = Gl::LinkProgram(kDepthVs, kDepthFs, "shadow");
        skyProgram = Gl::LinkProgram(kSkyVs, kSkyFs, "sky");
        particleProgram = Gl::LinkProgram(kParticleVs, kParticleFs, "particle");
        // Tested after all four links, so that one start logs every shader that fails.
        if (!lit.id || !depthProgram || !skyProgram || !particleProgram) return false;
        lit.Locate();
        depthLightViewProj = glGetUniformLocation(depthProgram, "uLightViewProj");
        depthModel = glGetUniformLocation(depthProgram, "uModel");
        skyInv = glGetUniformLocation(skyProgram, "uInvViewProj");
        skySky = glGetUniformLocation(skyProgram, "uSky");
        skyHorizon = glGetUniformLocation(skyProgram, "uHorizon");
        skyGround = glGetUniformLocation(skyProgram, "uGround");
        pViewProj = glGetUniformLocation(particleProgram, "uViewProj");
        pTex = glGetUniformLocation(particleProgram, "uTex");
        pUseTex = glGetUniformLocation(particleProgram, "uUseTex");
        pCameraPos = glGetUniformLocation(particleProgram, "uCameraPos");
        pFogOn = glGetUniformLocation(particleProgram, "uFogOn");
        pFogColor = glGetUniformLocation(particleProgram, "uFogColor");
        pFogRange = glGetUniformLocation(particleProgram, "uFogRange");

        glGenVertexArrays(1, &emptyVao);
        glGenVertexArrays(1, &particleVao);
        glGenBuffers(1, &particleVbo);
        glBindVertexArray(particleVao);
        // The attribute calls below store this binding in the vertex array; with no buffer bound
        // they would not refer to the particle data.
        glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), nullptr);
        glEnableVertexAttribArray(1);
        // With 4-byte floats the colour starts at byte 12 and the UV at byte 28 of a 36-byte
        // vertex.
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                              reinterpret_cast<void*>(offsetof(ParticleVertex, r)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                              reinterpret_cast<void*>(offsetof(ParticleVertex, u)));
        glBindVertexArray(0);

        // One white pixel: multiplying by it leaves a colour unchanged, so meshes without a
        // texture need no shader of their own.
        const uint8_t white[4] = {255, 255, 255, 255};
        glGenTextures(1, &whiteTex);
        glBindTexture(GL_TEXTURE_2D, whiteTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        // The default minifying filter expects mipmaps. With level 0 alone the texture would be
        // incomplete and sample as black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

        glGenTextures(1, &shadowTex);
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT,
                     GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Required by sampler2DShadow: a fetch returns the result of the comparison, 1 where the
        // reference depth is at most the stored one, that is, lit. With the linear filter above,
        // neighbouring results are blended, which softens the edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
        // There is no colour attachment, and naming one for drawing or reading would leave the
        // frame buffer incomplete. The setting belongs to this frame buffer, so the window's own
        // is untouched.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        shadowsReady = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (!shadowsReady) Log::Warning("Renderer: no shadow map on this GL; drawing without shadows");
        glBindFramebuffer(GL_FRAMEBUFFER, 0);

        ui = std::make_unique<UiPass>();
        if (!ui->Init()) return false;
        return CheckErrors("start-up");
    }

    // Reports the first pending GL error and returns false, or true when there is none. It turns
    // drawing off for good, so the message appears once rather than every frame.
    bool CheckErrors(const char* where) {
        GLenum first = glGetError();
        if (first == GL_NO_ERROR) return true;
        // Empties the remaining error flags, so that a later check does not blame old errors on
        // its own step.
        while (glGetError() != GL_NO_ERROR) {
        }
        Log::Error("Renderer: GL error 0x{:04x} ({}) during {}; drawing is off from now on, the game runs on", first,
                   GlErrorName(first), where);
        failed = true;
        return false;
    }

    // Works in drawable pixels, which can exceed the window size on a high-density display, and
    // publishes the size to Screen when it differs from the stored one.
    void UpdateSize() {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        if (w == width && h == height) return;
        // At least 1 in each direction, so the aspect ratio in RenderCamera does not divide by
        // zero while the window has no area.
        width = std::max(w, 1);
        height = std::max(h, 1);
        Screen::Values values = Screen::Current();
        values.width = width;
        values.height = height;
        values.safeArea = Rect();
        // A square window counts as portrait, because the test is strict.
        values.orientation = width > height ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait;
        Screen::SetPlatformValues(values);
    }

    // A quit request ends here and is not passed to Input. Size events are passed on, but only
    // after UpdateSize, so Input handles them with the new size already published.
    void PumpEvents() {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) {
                if (loop) loop->Quit();
                continue;
            }
            if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                                  event.window.event == SDL_WINDOWEVENT_RESIZED))
                UpdateSize();
            Input::HandleSdlEvent(event);
        }
    }

    // Calls SDL only when the setting has changed. The state is stored before the call, so a
    // refusal is logged once per change, and only when sync was wanted.
    void ApplyVsync() {
        if (vsyncApplied && vsyncState == Time::vSync) return;
        vsyncApplied = true;
        vsyncState = Time::vSync;
        if (SDL_GL_SetSwapInterval(vsyncState ? 1 : 0) != 0 && vsyncState)
            Log::Debug("Renderer: vertical sync is not available here");
    }

    // Shared by the shadow and the colour pass, so both go by the same layer rule. The range test
    // keeps the shift within the 32 bits of the mask.
    static bool Drawable(const MeshRenderer* r, uint32_t mask) {
        if (!r->IsActiveAndEnabled()) return false;
        const GameObject* go = r->GetGameObject();
        const int layer = go->Layer();
        return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0;
    }

    // Draws the casters' depth as seen from the light, for one area that all cameras share. It
    // leaves its frame buffer and viewport bound; RenderCamera sets its own.
    void RenderShadows(const Camera* mainCamera, const Light* light) {
        if (!shadowsReady || !light || light->shadows == LightShadows::None || !mainCamera) return;
        const Transform* camT = mainCamera->GetTransform();
        const Transform* lightT = light->GetTransform();
        const Vector3 dir = glm::normalize(lightT->Forward());
        // Covers the part of the world in front of the camera where shadows read best.
        constexpr float radius = 22.0f;
        // The covered square is 44 units wide, with its centre 13.2 units ahead of the camera, so
        // most of it lies in front and a part behind.
        const Vector3 focus = camT->Position() + camT->Forward() * (radius * 0.6f);
        // A light that shines almost straight down or up is nearly parallel to the Y axis, and a
        // view cannot be built from two parallel vectors; Z takes over as the up direction.
        const Vector3 up = std::abs(dir.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
        const Matrix4x4 view = glm::lookAtLH(focus - dir * 60.0f, focus, up);
        // The light's eye sits 60 units before the focus, so the depth range reaches from 59.9
        // units before it to 80 beyond. The _NO form gives depths from -1 to 1, which the lit
        // shader's * 0.5 + 0.5 expects. Its bias of 0.0015 is about 0.21 units of this range, so
        // changing the planes changes the bias too.
        const Matrix4x4 proj = glm::orthoLH_NO(-radius, radius, -radius, radius, 0.1f, 140.0f);
        lightViewProj = proj * view;

        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glViewport(0, 0, kShadowSize, kShadowSize);
        glClear(GL_DEPTH_BUFFER_BIT);
        glUseProgram(depthProgram);
        glUniformMatrix4fv(depthLightViewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj));
        // Culled against the light's volume rather than the camera's, because a mesh outside the
        // picture can still throw a shadow into it.
        const Frustum frustum(lightViewProj);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes the stored depth away from the light, more so on steep faces, so that a surface
        // does not shadow itself through rounding. Too much would detach shadows from their
        // casters.
        glPolygonOffset(2.0f, 4.0f);
        // Both sides cast, so a flat, one-sided mesh blocks the light from whichever side it
        // comes.
        glDisable(GL_CULL_FACE);
        for (MeshRenderer* r : Registry<MeshRenderer>::All()) {
            if (r->shadowCastingMode == ShadowCastingMode::Off || !Drawable(r, mainCamera->cullingMask)) continue;
            const Material* m = r->GetMaterial().get();
            if (m && m->transparent) continue;
            Mesh* mesh = r->GetMesh();
            if (!mesh) continue;
            const Matrix4x4 model = r->GetTransform()->LocalToWorldMatrix();
            if (!frustum.Sees(mesh->GetBounds(), model)) continue;
            const Gl::MeshBuffers* buffers = Gl::Upload(*mesh);
            if (!buffers || buffers->count == 0) continue;
            glUniformMatrix4fv(depthModel, 1, GL_FALSE, glm::value_ptr(model));
            glBindVertexArray(buffers->vao);
            glDrawElements(GL_TRIANGLES, buffers->count, GL_UNSIGNED_INT, nullptr);
            ++stats.drawCalls;
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        glEnable(GL_CULL_FACE);
    }

    // Paints the background before anything else. With depth test and depth writes off it covers
    // the whole picture, yet everything drawn later still lands on top.
    void DrawSky(const Matrix4x4& viewProj) {
        const RenderSettings::Sky sky = RenderSettings::CurrentSky();
        glDepthMask(GL_FALSE);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);  // the full-screen triangle runs counter-clockwise
        glUseProgram(skyProgram);
        // The camera's position is part of this matrix, but it cancels out in the shader, which
        // subtracts two points on the same ray.
        const Matrix4x4 inv = glm::inverse(viewProj);
        glUniformMatrix4fv(skyInv, 1, GL_FALSE, glm::value_ptr(inv));
        glUniform3f(skySky, sky.sky.r, sky.sky.g, sky.sky.b);
        glUniform3f(skyHorizon, sky.horizon.r, sky.horizon.g, sky.horizon.b);
        glUniform3f(skyGround, sky.ground.r, sky.ground.g, sky.ground.b);
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats.drawCalls;
        glEnable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
    }

    // Relies on RenderCamera having bound the lit program and set the uniforms for the camera. A
    // mesh that cannot be uploaded or has no indices is skipped and not counted.
    void DrawEntryNow(const DrawEntry& e) {
        const Gl::MeshBuffers* buffers = Gl::Upload(*e.mesh);
        if (!buffers || buffers->count == 0) return;
        const Material& m = *e.material;
        glUniformMatrix4fv(lit.model, 1, GL_FALSE, glm::value_ptr(e.model));
        // Normals need the inverse transpose, not the model matrix: stretching x by 2 must halve
        // the normal's x for it to stay perpendicular to the surface.
        const glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(e.model)));
        glUniformMatrix3fv(lit.normalMat, 1, GL_FALSE, glm::value_ptr(normalMat));
        glUniform4f(lit.color, m.color.r, m.color.g, m.color.b, m.color.a);
        glUniform4f(lit.texST, m.mainTextureScale.x, m.mainTextureScale.y, m.mainTextureOffset.x,
                    m.mainTextureOffset.y);
        // Full emission makes the shader's mix return the base colour alone, so unlit materials
        // use the same program; fog still applies to them.
        glUniform1f(lit.emission, m.unlit ? 1.0f : m.GetFloat("_Emission", 0.0f));
        glUniform1f(lit.alpha, std::clamp(m.GetFloat("_Transparency", 1.0f), 0.0f, 1.0f));
        glUniform1f(lit.progress, m.HasFloat("_Progress") ? m.GetFloat("_Progress") : 2.0f);
        glUniform1f(lit.shadowOn, e.renderer->receiveShadows && !m.unlit ? 1.0f : 0.0f);
        // Also makes unit 0 current before TextureId, so that anything bound there cannot replace
        // the shadow map on unit 1.
        glActiveTexture(GL_TEXTURE0);
        GLuint tex = m.mainTexture ? Gl::TextureId(*m.mainTexture) : 0;
        glBindTexture(GL_TEXTURE_2D, tex ? tex : whiteTex);
        glBindVertexArray(buffers->vao);
        glDrawElements(GL_TRIANGLES, buffers->count, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
        stats.triangles += buffers->count / 3;
    }

    // Runs after the meshes, whose depth then hides the particles behind them. Each system is
    // built on the CPU, uploaded and drawn on its own, since its texture may differ from the next
    // one's.
    void DrawParticles(const Camera& camera, const Matrix4x4& viewProj) {
        const Transform* camT = camera.GetTransform();
        const Vector3 right = camT->Right(), up = camT->Up(), eye = camT->Position();
        glUseProgram(particleProgram);
        glUniformMatrix4fv(pViewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform3f(pCameraPos, eye.x, eye.y, eye.z);
        glUniform1f(pFogOn, RenderSettings::fog ? 1.0f : 0.0f);
        glUniform3f(pFogColor, RenderSettings::fogColor.r, RenderSettings::fogColor.g, RenderSettings::fogColor.b);
        glUniform2f(pFogRange, RenderSettings::fogStartDistance, RenderSettings::fogEndDistance);
        glUniform1i(pTex, 0);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glBindVertexArray(particleVao);
        // Bound explicitly because the vertex array does not restore this binding, and
        // glBufferData needs it.
        glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
        for (ParticleSystem* ps : Registry<ParticleSystem>::All()) {
            if (!ps->IsActiveAndEnabled() || ps->ParticleCount() == 0) continue;
            const int layer = ps->GetGameObject()->Layer();
            if (layer < 0 || layer >= 32 || !(camera.cullingMask & (1u << layer))) continue;
            particleVerts.clear();
            const Color tint = ps->material ? ps->material->color : Color();
            for (const Particle& p : ps->Particles()) {
                // Corners lie h to each side along the camera's own right and up axes, so the quad
                // faces the view. For size 0.5 at the origin, they are 0.25 out in both
                // directions.
                const float h = p.size * 0.5f;
                const Vector3 a = p.position + (-right - up) * h, b = p.position + (right - up) * h,
                              c = p.position + (right + up) * h, d = p.position + (-right + up) * h;
                const float r = p.color.r * tint.r, g = p.color.g * tint.g, bl = p.color.b * tint.b,
                            al = p.color.a * tint.a;
                // Corners a, b, c run counter-clockwise for the viewer, while Render declares
                // clockwise as the front; culling is off above for that reason.
                const ParticleVertex quad[6] = {
                    {a.x, a.y, a.z, r, g, bl, al, 0, 0}, {b.x, b.y, b.z, r, g, bl, al, 1, 0},
                    {c.x, c.y, c.z, r, g, bl, al, 1, 1}, {a.x, a.y, a.z, r, g, bl, al, 0, 0},
                    {c.x, c.y, c.z, r, g, bl, al, 1, 1}, {d.x, d.y, d.z, r, g, bl, al, 0, 1}};
                particleVerts.insert(particleVerts.end(), quad, quad + 6);
            }
            GLuint tex = ps->material && ps->material->mainTexture ? Gl::TextureId(*ps->material->mainTexture) : 0;
            glUniform1f(pUseTex, tex ? 1.0f : 0.0f);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, tex ? tex : whiteTex);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleVerts.size() * sizeof(ParticleVertex)),
                         particleVerts.data(), GL_STREAM_DRAW);
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(particleVerts.size()));
            ++stats.drawCalls;
        }
        // Back to the state Render set up. With depth writes left off, the next camera could not
        // even clear its depth buffer.
        glEnable(GL_CULL_FACE);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    // Draws one camera into the window or its own texture: background, opaque meshes, blended
    // meshes, particles. RenderShadows must have run in this frame. A render target that cannot be
    // made skips the camera.
    void RenderCamera(Camera& camera, const Light* light) {
        int w = width, h = height;
        if (camera.targetTexture) {
            const Gl::TargetBuffers* target = Gl::Target(*camera.targetTexture);
            if (!target) return;
            // An anti-aliased target is drawn into its multisampled buffer, and its texture shows
            // the result only after the Resolve at the end.
            glBindFramebuffer(GL_FRAMEBUFFER, target->drawFbo ? target->drawFbo : target->fbo);
            w = camera.targetTexture->Width();
            h = camera.targetTexture->Height();
        } else {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        glViewport(0, 0, w, h);
        const Matrix4x4 view = camera.ViewMatrix();
        // The aspect ratio comes from the surface drawn into, not from the window: a 512 x 256
        // target gives 2.
        const Matrix4x4 viewProj = camera.ProjectionMatrix(static_cast<float>(w) / static_cast<float>(h)) * view;

        switch (camera.clearFlags) {
            case CameraClearFlags::Skybox:
                // Colour needs no clearing here, since the sky covers every pixel.
                glClear(GL_DEPTH_BUFFER_BIT);
                DrawSky(viewProj);
                break;
            case CameraClearFlags::SolidColor:
                glClearColor(camera.backgroundColor.r, camera.backgroundColor.g, camera.backgroundColor.b,
                             camera.backgroundColor.a);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                break;
            // Keeps the picture of the cameras before it and draws over that, whatever their
            // depths were.
            case CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
            case CameraClearFlags::Nothing: break;
        }

        // Collect what this camera sees.
        const Vector3 eye = camera.GetTransform()->Position();
        const Frustum frustum(viewProj);
        opaque.clear();
        transparent.clear();
        for (MeshRenderer* r : Registry<MeshRenderer>::All()) {
            if (!Drawable(r, camera.cullingMask)) continue;
            Mesh* mesh = r->GetMesh();
            Material* material = r->GetMaterial().get();
            if (!mesh || !material) continue;
            DrawEntry e{r, mesh, material, r->GetTransform()->LocalToWorldMatrix(), 0.0f};
            if (!frustum.Sees(mesh->GetBounds(), e.model)) continue;
            e.distance = glm::length(Vector3(e.model[3]) - eye);
            // A material may fade through its flag, its colour or its _Transparency value, and any
            // of these sends the mesh to the blended list. Values from 0.999 up count as opaque.
            const bool blended = material->transparent || material->color.a < 0.999f ||
                                 material->GetFloat("_Transparency", 1.0f) < 0.999f;
            (blended ? transparent : opaque).push_back(e);
        }
        // Farthest first, because each blended surface mixes with what is already behind it.
        std::sort(transparent.begin(), transparent.end(),
                  [](const DrawEntry& a, const DrawEntry& b) { return a.distance > b.distance; });

        glUseProgram(lit.id);
        glUniformMatrix4fv(lit.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniformMatrix4fv(lit.lightViewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj));
        Vector3 lightDir(0.3f, -1.0f, 0.4f);
        Color lightColor(0, 0, 0, 1);
        float strength = 0.0f;
        if (light) {
            lightDir = glm::normalize(light->GetTransform()->Forward());
            lightColor = Color(light->color.r * light->intensity, light->color.g * light->intensity,
                               light->color.b * light->intensity);
            strength = light->shadows == LightShadows::None || !shadowsReady ? 0.0f : light->shadowStrength;
        }
        glUniform3f(lit.lightDir, lightDir.x, lightDir.y, lightDir.z);
        glUniform3f(lit.lightColor, lightColor.r, lightColor.g, lightColor.b);
        const Color& amb = RenderSettings::ambientLight;
        glUniform3f(lit.ambient, amb.r, amb.g, amb.b);
        glUniform3f(lit.cameraPos, eye.x, eye.y, eye.z);
        glUniform1f(lit.fogOn, RenderSettings::fog ? 1.0f : 0.0f);
        glUniform3f(lit.fogColor, RenderSettings::fogColor.r, RenderSettings::fogColor.g, RenderSettings::fogColor.b);
        glUniform2f(lit.fogRange, RenderSettings::fogStartDistance, RenderSettings::fogEndDistance);
        glUniform1i(lit.tex, 0);
        // The two samplers differ in type, and GL refuses to draw when such samplers share a
        // texture unit.
        glUniform1i(lit.shadowMap, 1);
        glUniform1f(lit.shadowStrength, strength);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadowTex);

        for (const DrawEntry& e : opaque) DrawEntryNow(e);
        if (!transparent.empty()) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            for (const DrawEntry& e : transparent) DrawEntryNow(e);
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
        }
        DrawParticles(camera, viewProj);
        if (camera.targetTexture) Gl::Resolve(*camera.targetTexture);
    }

    // One whole frame, without the swap. The counters are cleared before the failure test, so
    // after an error they read zero rather than repeat the last good frame.
    void Render() {
        stats = {};
        if (failed) return;
        UpdateSize();
        ApplyVsync();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);  // our triangles run clockwise seen from the front

        cameras.clear();
        for (Camera* c : Registry<Camera>::All())
            if (c->IsActiveAndEnabled()) cameras.push_back(c);
        // Off-screen targets first, so UI images show this frame's pictures.
        std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) {
            // A target camera of depth 5 thus precedes a window camera of depth 0; depth decides
            // only within each group. The sort is stable, so equal depths keep their registry
            // order.
            if ((a->targetTexture != nullptr) != (b->targetTexture != nullptr)) return a->targetTexture != nullptr;
            return a->depth < b->depth;
        });

        const Light* light = Light::Main();
        const Camera* main = Camera::Main();
        // One shadow map serves all cameras, placed around the main camera or, without one, around
        // the first in drawing order.
        RenderShadows(main ? main : (cameras.empty() ? nullptr : cameras.front()), light);

        bool windowCleared = false;
        for (Camera* c : cameras) {
            // After a swap the back buffer's content is undefined. If the first window camera does
            // not fill the colour itself, the window is cleared to black before it draws.
            if (!c->targetTexture && !windowCleared && c->clearFlags != CameraClearFlags::SolidColor &&
                c->clearFlags != CameraClearFlags::Skybox) {
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
                glViewport(0, 0, width, height);
                glClearColor(0, 0, 0, 1);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            }
            if (!c->targetTexture) windowCleared = true;
            RenderCamera(*c, light);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
        // No camera drew into the window, so the UI gets a black background.
        if (!windowCleared) {
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        // The UI comes last, straight into the window, over all cameras. It adds its own draw
        // calls to the same counter.
        stats.uiItems = ui->Draw(width, height, stats.drawCalls);
        CheckErrors("drawing");
    }

    // Reads the window's back buffer and writes it as a PNG. It must run between drawing and the
    // swap, since the buffer is undefined afterwards.
    bool Save(const std::string& path) {
        if (failed) {
            Log::Error("Renderer: no screenshot '{}': drawing is off after a GL error", path);
            return false;
        }
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        if (!CheckErrors("the screenshot")) return false;
        // GL's rows start at the bottom; files start at the top. Opaque, whatever the window's alpha says.
        std::vector<uint8_t> flipped(pixels.size());
        const size_t row = static_cast<size_t>(width) * 4;
        // With a height of 3, row 0 goes to row 2, row 1 stays and row 2 goes to row 0.
        for (int y = 0; y < height; ++y)
            std::memcpy(&flipped[static_cast<size_t>(height - 1 - y) * row], &pixels[static_cast<size_t>(y) * row],
                        row);
        for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
        // The surface uses the vector's memory without copying or owning it, so `flipped` must
        // outlive it; freeing the surface leaves the pixels alone.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(flipped.data(), width, height, 32,
                                                                  static_cast<int>(row), SDL_PIXELFORMAT_ABGR8888);
        if (!surface) {
            Log::Error("Renderer: no screenshot '{}': {}", path, SDL_GetError());
            return false;
        }
        const int result = IMG_SavePNG(surface, path.c_str());
        SDL_FreeSurface(surface);
        if (result != 0) {
            Log::Error("Renderer: cannot write the screenshot '{}': {}", path, IMG_GetError());
            return false;
        }
        Log::Info("Screenshot saved to '{}' ({} x {})", path, width, height);
        return true;
    }

    // Due shots are taken before the swap, while the back buffer still holds the frame just drawn.
    // The test for waiting shots keeps a run that asked for none from being ended by SaveDueShots.
    void OnRenderPhase() {
        RenderFrame();
        if (!shots.empty()) SaveDueShots();
        SDL_GL_SwapWindow(window);
    }

    // Every shot whose time has come is taken from this frame; a failed one
    // marks the run failed. The last one quits.
    void SaveDueShots() {
        for (size_t i = 0; i < shots.size();) {
            // The small margin absorbs rounding in the clock: at 0.2999999999999 a shot asked for
            // at 0.3 is taken now, not a frame later.
            if (Time::unscaledTime + 1e-9 < shots[i].at) {
                ++i;
                continue;
            }
            if (!Save(shots[i].path)) screenshot = ScreenshotState::Failed;
            // The next shot moves into index i, so i must not advance here. A failed shot is
            // removed as well and not tried again.
            shots.erase(shots.begin() + static_cast<std::ptrdiff_t>(i));
        }
        if (shots.empty()) {
            // One failure outweighs any number of successes, whichever came first.
            if (screenshot != ScreenshotState::Failed) screenshot = ScreenshotState::Saved;
            if (loop) loop->Quit();
        }
    }

    void RenderFrame() { Render(); }
};

// Returns null when any step fails, and the caller then runs without a renderer. Once `impl`
// exists, its destructor undoes whatever was done, so the later failure paths simply return.
std::unique_ptr<Renderer> Renderer::Create(FrameLoop& loop, const WindowSettings& settings) {
    InstallImageDecoder();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error("Renderer: cannot start SDL video ({}); running headless", SDL_GetError());
        // No Impl exists yet whose destructor would do this.
        Impl::QuitVideo();
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    impl->window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    std::max(settings.width, 1), std::max(settings.height, 1), flags);
    if (!impl->window) {
        Log::Error("Renderer: cannot open a window ({}); running headless", SDL_GetError());
        return nullptr;
    }
    impl->context = SDL_GL_CreateContext(impl->window);
    if (!impl->context) {
        Log::Error("Renderer: cannot create an OpenGL 3.3 core context ({}); running headless", SDL_GetError());
        return nullptr;
    }
    SDL_GL_MakeCurrent(impl->window, impl->context);
    // epoxy packs the version as major * 10 + minor, so 3.3 is 33. It asks the current context,
    // which is why the context is made current first.
    if (epoxy_gl_version() < 33) {
        Log::Error("Renderer: OpenGL {}.{} is too old (3.3 needed); running headless", epoxy_gl_version() / 10,
                   epoxy_gl_version() % 10);
        return nullptr;
    }
    Gl::ContextCreated();
    if (!impl->Init()) {
        Log::Error("Renderer: the GL set-up failed; running headless");
        return nullptr;
    }
    // The stored size is still 0 x 0, so this call goes through and Screen has real values before
    // the first frame.
    impl->UpdateSize();
    Log::Debug("Renderer: {} on {}", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
               reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

    impl->loop = &loop;
    Input::Install(loop);  // the window feeds the touch stream; it turns events into touches each frame
    // The hooks may keep this address: moving the unique_ptr below does not move the Impl, and its
    // destructor removes them.
    Impl* raw = impl.get();
    impl->inputHook = loop.AddHook(FramePhase::Input, [raw] { raw->PumpEvents(); }, 0);
    impl->renderHook = loop.AddHook(FramePhase::Render, [raw] { raw->OnRenderPhase(); }, 0);
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

Renderer::Renderer(std::unique_ptr<Impl> impl) : m(std::move(impl)) {}
// Defined here because the unique_ptr needs the complete Impl to delete it, and only this source
// has it.
Renderer::~Renderer() = default;

void Renderer::RenderFrame() { m->RenderFrame(); }
// For callers that draw with RenderFrame themselves; the hooked render phase already swaps on its
// own.
void Renderer::Present() { SDL_GL_SwapWindow(m->window); }
void Renderer::Finish() {
    if (!m->failed) glFinish();
}
bool Renderer::SaveScreenshot(const std::string& path) { return m->Save(path); }

void Renderer::ScheduleScreenshot(std::string path, double atSeconds) {
    // A negative, infinite or NaN time becomes 0, so the shot is taken in the next render phase.
    m->shots.push_back({std::move(path), std::isfinite(atSeconds) && atSeconds > 0.0 ? atSeconds : 0.0});
    // An earlier failure is kept, so asking for another shot does not hide it.
    if (m->screenshot != ScreenshotState::Failed) m->screenshot = ScreenshotState::Pending;
}

Renderer::ScreenshotState Renderer::Screenshot() const { return m->screenshot; }
int Renderer::Width() const { return m->width; }
int Renderer::Height() const { return m->height; }
bool Renderer::Failed() const { return m->failed; }
// The reference points at the live counters, which the next frame resets; copy them to compare
// frames.
const Renderer::Stats& Renderer::LastFrameStats() const { return m->stats; }

}  // namespace Engine
