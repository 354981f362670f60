#pragma once

#include <memory>
#include <string>

#include "engine/core/FrameLoop.h"

namespace Engine {

struct WindowSettings {
    std::string title = "Ragflip";
    int width = 540;   // portrait phone shape
    int height = 960;
    bool resizable = true;
    bool hidden = false;  // benchmarks: a context without showing the window
};

// The window, its OpenGL 3.3 core context and the drawing of every camera,
// particle system and UI canvas. It hooks the loop's Input phase (events to
// engine/input; a window close quits the loop) and Render phase. Headless
// runs make none, and nothing else in the engine touches GL or SDL video.
class Renderer {
public:
    // Null, with one error line logged, when no window or context can be had;
    // the caller then runs headless.
    static std::unique_ptr<Renderer> Create(FrameLoop& loop, const WindowSettings& settings = {});
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws the frame (cameras into their targets, then the window's cameras,
    // then the UI) without presenting it. The Render hook calls this and Present.
    void RenderFrame();
    void Present();
    // Waits until the GL has finished every command given (benchmarks).
    void Finish();
    // Saves the last drawn frame as a PNG; false with an error logged on failure.
    bool SaveScreenshot(const std::string& path);

    enum class ScreenshotState { None, Pending, Saved, Failed };
    // Once `atSeconds` of unscaled time have passed, saves the frame to `path`;
    // asks the loop to quit when every scheduled shot is taken. Screenshot()
    // is Pending while any waits, Failed once any failed, else Saved.
    void ScheduleScreenshot(std::string path, double atSeconds);
    ScreenshotState Screenshot() const;

    int Width() const;   // drawable pixels
    int Height() const;
    // True once a GL error switched drawing off (the game runs on, undrawn).
    bool Failed() const;

    struct Stats {
        int drawCalls = 0;
        int triangles = 0;
        int uiItems = 0;
    };
    const Stats& LastFrameStats() const;

    struct Impl;

private:
    explicit Renderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m;
};

}  // namespace Engine
