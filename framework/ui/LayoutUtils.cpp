/*
 * Small helpers that edit layout, fade groups, list and count children, and bind text streams to
 * labels. The two rectangle helpers change an anchor or pivot and then correct the position by the
 * same distance, so the corners stay put. The fade and the bindings run later than the call that
 * made them, so they hold a Ref and test it before each write.
 */
#include "framework/ui/LayoutUtils.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace Movra::UI::Layout {

// A pivot moved by d shifts the rectangle by d times its size, and anchoredPosition takes that
// back. With width 100 and pivot x going from 0 to 1, shift is -100 and anchoredPosition.x grows
// by 100.
void SetPivot(Engine::UI::RectTransform& rect, Engine::Vector2 pivot) {
    // Each axis falls back to sizeDelta when the laid-out size is not positive.
    const Engine::Vector2 size(rect.LocalRect().width > 0.0f ? rect.LocalRect().width : rect.sizeDelta.x,
                               rect.LocalRect().height > 0.0f ? rect.LocalRect().height : rect.sizeDelta.y);
    const Engine::Vector2 shift = (rect.pivot - pivot) * size;
    rect.pivot = pivot;
    rect.anchoredPosition -= shift;
}

void SetAnchors(Engine::UI::RectTransform& rect, Engine::Vector2 anchorMin, Engine::Vector2 anchorMax) {
    // Keep the corners where they are: offsets move by the anchors' change in parent units.
    Engine::Transform* parentTransform = rect.GetTransform()->Parent();
    // Without a parent rectangle the size stays zero, so the offsets pass through unchanged.
    Engine::Vector2 parentSize(0.0f);
    if (parentTransform)
        if (auto* parentRect = parentTransform->GetGameObject()->GetComponent<Engine::UI::RectTransform>())
            parentSize = Engine::Vector2(parentRect->LocalRect().width, parentRect->LocalRect().height);
    // Both offsets need the old anchors, so they are worked out before the anchors are
    // overwritten. With a parent 1000 wide, an offset of 600 from anchor 0 becomes 600 + (0 - 0.5)
    // * 1000 = 100 from anchor 0.5.
    const Engine::Vector2 min = rect.OffsetMin() + (rect.anchorMin - anchorMin) * parentSize;
    const Engine::Vector2 max = rect.OffsetMax() + (rect.anchorMax - anchorMax) * parentSize;
    rect.anchorMin = anchorMin;
    rect.anchorMax = anchorMax;
    rect.SetOffsetMin(min);
    rect.SetOffsetMax(max);
}

Engine::TweenHandle FadeGroup(Engine::UI::CanvasGroup& group, float alpha, float duration) {
    Engine::Ref<Engine::UI::CanvasGroup> target(&group);
    return Engine::Tweens()
        .Float(group.alpha, alpha, duration,
               [target](float a) {
                   if (target) target->alpha = a;
               })
        .SetTarget(group.GetGameObject());
}

std::vector<Engine::Transform*> Children(const Engine::Transform& parent) {
    std::vector<Engine::Transform*> out;
    for (int i = 0; i < parent.ChildCount(); ++i) out.push_back(parent.GetChild(i));
    return out;
}

std::vector<Engine::Transform*> ActiveChildren(const Engine::Transform& parent) {
    std::vector<Engine::Transform*> out;
    for (int i = 0; i < parent.ChildCount(); ++i)
        if (parent.GetChild(i)->GetGameObject()->ActiveSelf()) out.push_back(parent.GetChild(i));
    return out;
}

// With 3 children, a count of 5 activates all three and returns 2; a count of 2 deactivates the
// third and returns 0.
int SetChildCount(Engine::Transform& parent, int count) {
    const int existing = parent.ChildCount();
    for (int i = 0; i < existing; ++i) parent.GetChild(i)->GetGameObject()->SetActive(i < count);
    return count > existing ? count - existing : 0;
}

Engine::Subscription BindText(Engine::Subject<std::string>& stream, Engine::UI::Text& label) {
    Engine::Ref<Engine::UI::Text> target(&label);
    return stream.Subscribe([target](const std::string& text) {
        if (target) target->text = text;
    });
}

Engine::Subscription BindText(Engine::ReactiveProperty<std::string>& stream, Engine::UI::Text& label) {
    Engine::Ref<Engine::UI::Text> target(&label);
    return stream.Subscribe([target](const std::string& text) {
        if (target) target->text = text;
    });
}

}  // namespace Movra::UI::Layout
