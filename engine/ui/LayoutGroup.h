#pragma once

#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"

namespace Engine::UI {

class RectTransform;
struct CanvasLayout;

struct RectOffset {
    float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
};

// Places its active children in a row, left to right, inside its padding.
// It drives the children's RectTransforms (anchors and pivot become the
// upper-left corner, anchoredPosition and sizeDelta are written) on every
// layout pass. A child's preferred width is its Text's text width, otherwise
// its current width; its preferred height is its current height.
//   childControlWidth/Height: the group sets the children's sizes (preferred size, plus a share of
//                             the spare width / the full inner height when force-expanded)
//   childForceExpandWidth:    spare width is shared out; without size control it widens each
//                             child's slot and the child sits in its slot by childAlignment
//   childAlignment:           where the row sits when it is narrower / lower than the space
class HorizontalLayoutGroup final : public Component {
public:
    std::string TypeName() const override { return "HorizontalLayoutGroup"; }

    RectOffset padding;
    float spacing = 0.0f;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;

    // Lays out the children inside `self` (already placed by the pass); the
    // texts it measures go into `record` so the pass can tell when they change.
    void Arrange(RectTransform& self, CanvasLayout* record = nullptr) const;
};

struct LayoutRebuilder {
    // Runs the layout pass of the tree that holds `rect` right now, so code
    // that just changed children can read their rectangles at once.
    static void ForceRebuildLayoutImmediate(RectTransform* rect);
};

}  // namespace Engine::UI
