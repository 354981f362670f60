#pragma once

#include "engine/core/Math.h"
#include "engine/input/Rect.h"
#include "engine/scene/Component.h"

namespace Engine::UI {

class Canvas;

// The rectangle of a UI object, placed relative to its parent's rectangle.
// It lives beside the object's Transform: the layout pass writes the pivot's
// position into the Transform's local x/y and reads the Transform's local
// scale (x, y) and z rotation. Moving the Transform directly (a tween, a
// world-position move) is folded back into anchoredPosition on the next pass.
//
// Units are canvas units (reference pixels under a canvas scaler). Anchors and
// pivot are fractions 0..1 of the parent rectangle and of this one.
class RectTransform final : public Component {
public:
    std::string TypeName() const override { return "RectTransform"; }

    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    // Pivot offset from the anchor reference point (the anchors' rectangle at the pivot's fraction).
    Vector2 anchoredPosition{0.0f, 0.0f};
    // Size minus the anchors' span: with point anchors this is the size itself.
    Vector2 sizeDelta{100.0f, 100.0f};

    // Lower-left corner offset from the lower-left anchor, and upper-right
    // from the upper-right anchor (derived from the fields above).
    Vector2 OffsetMin() const { return anchoredPosition - sizeDelta * pivot; }
    Vector2 OffsetMax() const { return anchoredPosition + sizeDelta * (Vector2(1.0f) - pivot); }
    void SetOffsetMin(Vector2 value);
    void SetOffsetMax(Vector2 value);
    // Stretches over the whole parent (anchors 0..1, zero offsets).
    void StretchToParent();
    void SetSizeWithCurrentAnchors(bool horizontal, float size);

    // Results of the last layout pass (Canvas::ForceUpdateCanvases runs one):
    // the rectangle in its own space relative to the pivot (x = -width * pivot.x)...
    Rect LocalRect() const { return m_localRect; }
    // ...in the root canvas's units, origin at its bottom-left...
    Rect CanvasRect() const { return m_canvasRect; }
    // ...and in screen pixels, origin bottom-left (scale of every parent applied).
    Rect ScreenRect() const { return m_screenRect; }
    // Screen pixels per own unit on each axis (canvas scale factor times the Transform scales).
    Vector2 ScreenScale() const { return m_screenScale; }
    // Degrees about the depth axis, summed from the Transforms' z rotations.
    float ScreenRotation() const { return m_screenRotation; }
    // The root canvas this rectangle was laid out under, or null.
    Canvas* RootCanvas() const { return m_rootCanvas; }

private:
    friend class LayoutPass;
    Rect m_localRect{};
    Rect m_canvasRect{};
    Rect m_screenRect{};
    Vector2 m_screenScale{1.0f};
    float m_screenRotation = 0.0f;
    Canvas* m_rootCanvas = nullptr;
    Vector2 m_writtenLocal{0.0f};  // what the last pass wrote into the Transform
    bool m_hasWritten = false;
};

// A new child object with a RectTransform on layer "UI" (parent may be null: a root).
GameObject* CreateUIObject(std::string name, GameObject* parent);

}  // namespace Engine::UI
