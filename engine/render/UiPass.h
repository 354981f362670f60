#pragma once

#include <memory>

namespace Engine {

// Draws the UI model's canvases over the cameras' pictures: images as
// textured quads, texts through SDL_ttf (DejaVu Sans found by fontconfig, or a
// font under assets/fonts). Installs its font metrics for the UI layout while
// it lives. Needs a current GL context.
class UiPass {
public:
    UiPass();
    ~UiPass();
    bool Init();
    // Answers the number of UI items drawn; adds its draw calls to `drawCalls`.
    int Draw(int width, int height, int& drawCalls);

    struct Impl;

private:
    std::unique_ptr<Impl> m;
};

}  // namespace Engine
