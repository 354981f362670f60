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
#include "engine/graphics/Camera.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/Registry.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/render/GlResources.h"
#include "engine/render/GlShader.h"
#include "engine/render/ImageDecoder.h"
#include "engine/render/MeshPass.h"
#include "engine/render/ParticlePass.h"
#include "engine/render/ShadowPass.h"
#include "engine/render/SkyPass.h"
#include "engine/render/UiPass.h"
#include "engine/scene/GameObject.h"

namespace Engine {

namespace {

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

struct Renderer::Impl {
    FrameLoop* loop = nullptr;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    HookHandle inputHook, renderHook;
    int width = 0, height = 0;
    bool failed = false;
    bool vsyncApplied = false;
    bool vsyncState = false;
    Stats stats;

    GLuint whiteTex = 0;  // stands in for a missing texture in the mesh and particle passes
    std::vector<Camera*> cameras;
    std::unique_ptr<ShadowPass> shadows;
    std::unique_ptr<SkyPass> sky;
    std::unique_ptr<MeshPass> meshes;
    std::unique_ptr<ParticlePass> particles;
    std::unique_ptr<UiPass> ui;

    struct PendingShot {
        std::string path;
        double at;
    };
    std::vector<PendingShot> shots;  // waiting, in the order asked for
    ScreenshotState screenshot = ScreenshotState::None;

    ~Impl() {
        if (loop) {
            loop->RemoveHook(inputHook);
            loop->RemoveHook(renderHook);
        }
        if (context) {
            // The passes free their GL objects while the context is current.
            ui.reset();
            particles.reset();
            meshes.reset();
            sky.reset();
            shadows.reset();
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

    bool Init() {
        shadows = std::make_unique<ShadowPass>();
        sky = std::make_unique<SkyPass>();
        meshes = std::make_unique<MeshPass>();
        particles = std::make_unique<ParticlePass>();
        if (!shadows->Init() || !sky->Init() || !meshes->Init() || !particles->Init()) return false;

        const uint8_t white[4] = {255, 255, 255, 255};
        glGenTextures(1, &whiteTex);
        glBindTexture(GL_TEXTURE_2D, whiteTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

        ui = std::make_unique<UiPass>();
        if (!ui->Init()) return false;
        return CheckErrors("start-up");
    }

    bool CheckErrors(const char* where) {
        GLenum first = glGetError();
        if (first == GL_NO_ERROR) return true;
        while (glGetError() != GL_NO_ERROR) {
        }
        Log::Error("Renderer: GL error 0x{:04x} ({}) during {}; drawing is off from now on, the game runs on", first,
                   GlErrorName(first), where);
        failed = true;
        return false;
    }

    void UpdateSize() {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        if (w == width && h == height) return;
        width = std::max(w, 1);
        height = std::max(h, 1);
        Screen::Values values = Screen::Current();
        values.width = width;
        values.height = height;
        values.safeArea = Rect();
        values.orientation = width > height ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait;
        Screen::SetPlatformValues(values);
    }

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

    void ApplyVsync() {
        if (vsyncApplied && vsyncState == Time::vSync) return;
        vsyncApplied = true;
        vsyncState = Time::vSync;
        if (SDL_GL_SetSwapInterval(vsyncState ? 1 : 0) != 0 && vsyncState)
            Log::Debug("Renderer: vertical sync is not available here");
    }

    void RenderCamera(Camera& camera, const Light* light) {
        int w = width, h = height;
        if (camera.targetTexture) {
            const Gl::TargetBuffers* target = Gl::Target(*camera.targetTexture);
            if (!target) return;
            glBindFramebuffer(GL_FRAMEBUFFER, target->drawFbo ? target->drawFbo : target->fbo);
            w = camera.targetTexture->Width();
            h = camera.targetTexture->Height();
        } else {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        glViewport(0, 0, w, h);
        const Matrix4x4 view = camera.ViewMatrix();
        const Matrix4x4 viewProj = camera.ProjectionMatrix(static_cast<float>(w) / static_cast<float>(h)) * view;

        switch (camera.clearFlags) {
            case CameraClearFlags::Skybox:
                glClear(GL_DEPTH_BUFFER_BIT);
                sky->Draw(viewProj, stats.drawCalls);
                break;
            case CameraClearFlags::SolidColor:
                glClearColor(camera.backgroundColor.r, camera.backgroundColor.g, camera.backgroundColor.b,
                             camera.backgroundColor.a);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                break;
            case CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
            case CameraClearFlags::Nothing: break;
        }

        meshes->Draw(camera, viewProj, light, *shadows, whiteTex, stats.drawCalls, stats.triangles);
        particles->Draw(camera, viewProj, whiteTex, stats.drawCalls);
        if (camera.targetTexture) Gl::Resolve(*camera.targetTexture);
    }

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
        // Off-screen targets first, so UI images show this frame's pictures;
        // then by depth, ties in creation order. An insertion sort: stable
        // without the buffer std::stable_sort allocates, and there are few.
        auto before = [](const Camera* a, const Camera* b) {
            if ((a->targetTexture != nullptr) != (b->targetTexture != nullptr)) return a->targetTexture != nullptr;
            return a->depth < b->depth;
        };
        for (size_t i = 1; i < cameras.size(); ++i)
            for (size_t j = i; j > 0 && before(cameras[j], cameras[j - 1]); --j) std::swap(cameras[j], cameras[j - 1]);

        const Light* light = Light::Main();
        const Camera* main = Camera::Main();
        shadows->Render(main ? main : (cameras.empty() ? nullptr : cameras.front()), light, stats.drawCalls);

        bool windowCleared = false;
        for (Camera* c : cameras) {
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
        if (!windowCleared) {
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        stats.uiItems = ui->Draw(width, height, stats.drawCalls);
        CheckErrors("drawing");
    }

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
        for (int y = 0; y < height; ++y)
            std::memcpy(&flipped[static_cast<size_t>(height - 1 - y) * row], &pixels[static_cast<size_t>(y) * row],
                        row);
        for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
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

    void OnRenderPhase() {
        RenderFrame();
        if (!shots.empty()) SaveDueShots();
        SDL_GL_SwapWindow(window);
    }

    // Every shot whose time has come is taken from this frame; a failed one
    // marks the run failed. The last one quits.
    void SaveDueShots() {
        for (size_t i = 0; i < shots.size();) {
            if (Time::unscaledTime + 1e-9 < shots[i].at) {
                ++i;
                continue;
            }
            if (!Save(shots[i].path)) screenshot = ScreenshotState::Failed;
            shots.erase(shots.begin() + static_cast<std::ptrdiff_t>(i));
        }
        if (shots.empty()) {
            if (screenshot != ScreenshotState::Failed) screenshot = ScreenshotState::Saved;
            if (loop) loop->Quit();
        }
    }

    void RenderFrame() { Render(); }
};

std::unique_ptr<Renderer> Renderer::Create(FrameLoop& loop, const WindowSettings& settings) {
    InstallImageDecoder();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error("Renderer: cannot start SDL video ({}); running headless", SDL_GetError());
        Impl::QuitVideo();
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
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
    impl->UpdateSize();
    Log::Debug("Renderer: {} on {}", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
               reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

    impl->loop = &loop;
    Input::Install(loop);  // the window feeds the touch stream; it turns events into touches each frame
    Impl* raw = impl.get();
    impl->inputHook = loop.AddHook(FramePhase::Input, [raw] { raw->PumpEvents(); }, 0);
    impl->renderHook = loop.AddHook(FramePhase::Render, [raw] { raw->OnRenderPhase(); }, 0);
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

Renderer::Renderer(std::unique_ptr<Impl> impl) : m(std::move(impl)) {}
Renderer::~Renderer() = default;

void Renderer::RenderFrame() { m->RenderFrame(); }
void Renderer::Present() { SDL_GL_SwapWindow(m->window); }
void Renderer::Finish() {
    if (!m->failed) glFinish();
}
bool Renderer::SaveScreenshot(const std::string& path) { return m->Save(path); }

void Renderer::ScheduleScreenshot(std::string path, double atSeconds) {
    m->shots.push_back({std::move(path), std::isfinite(atSeconds) && atSeconds > 0.0 ? atSeconds : 0.0});
    if (m->screenshot != ScreenshotState::Failed) m->screenshot = ScreenshotState::Pending;
}

Renderer::ScreenshotState Renderer::Screenshot() const { return m->screenshot; }
int Renderer::Width() const { return m->width; }
int Renderer::Height() const { return m->height; }
bool Renderer::Failed() const { return m->failed; }
const Renderer::Stats& Renderer::LastFrameStats() const { return m->stats; }

}  // namespace Engine
