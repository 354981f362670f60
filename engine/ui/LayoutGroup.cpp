/*
 * Places a group's children in one row by writing their RectTransforms. Arrange walks the children
 * twice: the first walk measures and counts them, which settles how much width is spare, and the
 * second places them from left to right. Both walks choose children and widths through the same
 * helpers, so the sum and the placement agree. A forced rebuild goes through LayoutPass instead of
 * calling Arrange directly.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <typeinfo>

#include "engine/scene/GameObject.h"
#include "engine/ui/LayoutPass.h"
#include "engine/ui/RectTransform.h"

namespace Engine::UI {
namespace {

// The typeid test accepts T itself but not a class derived from it, so the static_cast is exact.
// Components awaiting destruction are passed over; null means none was found.
template <typename T>
T* Exact(const GameObject* object) {
    for (const auto& c : object->Components())
        if (c.get() != object->GetTransform() && typeid(*c) == typeid(T) && !c->IsDestroyRequested())
            return static_cast<T*>(c.get());
    return nullptr;
}

RectTransform* LaidOutChild(const GameObject* child) {
    if (!child->ActiveSelf() || child->IsDestroyRequested()) return nullptr;
    return Exact<RectTransform>(child);
}

// With point anchors sizeDelta is the size itself, so a value just written counts at once;
// stretched anchors need the rectangle from the last layout pass.
float CurrentWidth(const RectTransform& r) {
    return r.anchorMin.x == r.anchorMax.x ? r.sizeDelta.x : r.LocalRect().width;
}
float CurrentHeight(const RectTransform& r) {
    return r.anchorMin.y == r.anchorMax.y ? r.sizeDelta.y : r.LocalRect().height;
}
float PreferredWidth(const RectTransform& r, CanvasLayout* record) {
    if (const Text* text = Exact<Text>(r.GetGameObject()); text && text->Enabled()) {
        const float width = text->PreferredWidth();
        if (record) record->texts.push_back({text, width});
        return width;
    }
    return CurrentWidth(r);
}

}  // namespace

void HorizontalLayoutGroup::Arrange(RectTransform& self, CanvasLayout* record) const {
    const GameObject* object = self.GetGameObject();
    const Rect area = self.LocalRect();
    const float left = area.xMin() + padding.left;
    const float top = area.yMax() - padding.top;
    const float innerWidth = std::max(0.0f, area.width - padding.left - padding.right);
    const float innerHeight = std::max(0.0f, area.height - padding.top - padding.bottom);
    const Vector2 align = AnchorFraction(childAlignment);

    int count = 0;
    float total = 0.0f;
    for (const auto& child : object->Children()) {
        const RectTransform* r = LaidOutChild(child.get());
        if (!r) continue;
        total += std::max(0.0f, childControlWidth ? PreferredWidth(*r, record) : CurrentWidth(*r));
        ++count;
    }
    if (count == 0) return;
    total += spacing * static_cast<float>(count - 1);
    const float spare = innerWidth - total;
    // With inner width 300, spacing 10 and children of 100 and 80, total is 190 and spare 110, so
    // extra is 55 and the slots of 155 and 135 fill the row.
    const bool expand = childForceExpandWidth && spare > 0.0f;
    const float extra = expand ? spare / static_cast<float>(count) : 0.0f;

    // A row that overflows starts at the left padding whatever the alignment, since a negative
    // spare would push it out to the left.
    float x = left + (expand || spare <= 0.0f ? 0.0f : spare * align.x);
    for (const auto& child : object->Children()) {
        RectTransform* r = LaidOutChild(child.get());
        if (!r) continue;
        // The first walk has already recorded the measured texts; passing the record again would
        // list them twice.
        float width = std::max(0.0f, childControlWidth ? PreferredWidth(*r, nullptr) : CurrentWidth(*r));
        float slot = width + extra;
        if (childControlWidth) width = slot;
        float height = CurrentHeight(*r);
        if (childControlHeight && childForceExpandHeight) height = innerHeight;
        const float childLeft = x + (slot - width) * align.x;
        // An align.y of 1 keeps the child at the inner top edge, and 0 puts its bottom on the
        // inner bottom edge.
        const float childTop = top - (innerHeight - height) * (1.0f - align.y);

        // Anchored to the group's upper-left corner.
        r->anchorMin = r->anchorMax = Vector2(0.0f, 1.0f);
        r->sizeDelta = Vector2(width, height);
        const Vector2 pivotPos(childLeft + width * r->pivot.x, childTop - height + height * r->pivot.y);
        // anchoredPosition counts from the anchor, so the group's upper-left corner is taken off
        // the pivot's position.
        r->anchoredPosition = pivotPos - Vector2(area.xMin(), area.yMax());
        x += slot + spacing;
    }
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rect) {
    (void)rect;  // the pass keeps what did not change; run it for every canvas so parents are current too
    LayoutPass::Run();
}

}  // namespace Engine::UI
