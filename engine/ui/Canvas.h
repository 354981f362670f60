#pragma once

#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace Engine::UI {

class RectTransform;
struct CanvasLayout;

enum class RenderMode : uint8_t {
    ScreenSpaceOverlay,  // the only mode laid out and drawn; the others are read as overlay
    ScreenSpaceCamera,
    WorldSpace,
};

// The root of a tree of UI graphics. A canvas with no canvas above it covers
// the whole screen; canvases draw in ascending sortingOrder (ties: the order
// they were enabled). A canvas below another one joins its parent's drawing
// unless it sets overrideSorting, then it draws as a canvas of its own order.
class Canvas final : public Component {
public:
    Canvas();
    ~Canvas() override;
    std::string TypeName() const override { return "Canvas"; }

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    bool overrideSorting = false;

    bool IsRootCanvas() const;
    // Screen pixels per canvas unit (from the CanvasScaler beside it; 1 without one).
    float ScaleFactor() const;
    // The sorting order this canvas draws with (its own, or the parent canvas's).
    int EffectiveSortingOrder() const;

    // Enabled canvases in the order they were enabled.
    static const std::vector<Canvas*>& All();
    // Brings every root canvas's layout up to date now (rectangles, layout
    // groups, Transforms); a canvas whose inputs did not change keeps its last one.
    static void ForceUpdateCanvases();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class LayoutPass;
    uint64_t m_enableOrder = 0;
    std::unique_ptr<CanvasLayout> m_layout;  // made by the first pass that lays it out as a root
};

// Decides the canvas scale factor. ScaleWithScreenSize blends the width and
// height ratios to the reference resolution in log space:
//   scale = 2 ^ lerp(log2(W / refW), log2(H / refH), matchWidthOrHeight)
class CanvasScaler final : public Component {
public:
    std::string TypeName() const override { return "CanvasScaler"; }
    enum class ScaleMode : uint8_t { ConstantPixelSize, ScaleWithScreenSize };

    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    float scaleFactor = 1.0f;  // ConstantPixelSize
    Vector2 referenceResolution{800.0f, 600.0f};
    float matchWidthOrHeight = 0.0f;  // 0 = match width, 1 = match height

    float ComputeScaleFactor(float screenWidth, float screenHeight) const;
};

// Multiplies alpha into every graphic below it and can switch off their
// interaction and raycasts. Nested groups multiply unless ignoreParentGroups.
class CanvasGroup final : public Component {
public:
    std::string TypeName() const override { return "CanvasGroup"; }

    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
};

// What the CanvasGroups above an object add up to.
struct GroupState {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};
GroupState GroupStateOf(const GameObject* object);

}  // namespace Engine::UI
