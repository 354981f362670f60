#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Reactive.h"
#include "engine/core/Tween.h"

namespace Engine {
class Transform;
namespace UI {
class RectTransform;
class CanvasGroup;
class Text;
}  // namespace UI
}  // namespace Engine

namespace Movra::UI::Layout {

// Changes the pivot without moving the rectangle on screen.
void SetPivot(Engine::UI::RectTransform& rect, Engine::Vector2 pivot);
// Changes the anchors keeping the rectangle where it is (same parent rectangle).
void SetAnchors(Engine::UI::RectTransform& rect, Engine::Vector2 anchorMin, Engine::Vector2 anchorMax);
// Tweens the group's opacity to `alpha` over `duration` seconds.
Engine::TweenHandle FadeGroup(Engine::UI::CanvasGroup& group, float alpha, float duration);
std::vector<Engine::Transform*> Children(const Engine::Transform& parent);
std::vector<Engine::Transform*> ActiveChildren(const Engine::Transform& parent);
// Keeps the first `count` children active and deactivates the rest; answers how many
// children are missing (the caller creates them from its item template).
int SetChildCount(Engine::Transform& parent, int count);
// Shows every value of `stream` in `label` while the subscription lives.
Engine::Subscription BindText(Engine::Subject<std::string>& stream, Engine::UI::Text& label);
Engine::Subscription BindText(Engine::ReactiveProperty<std::string>& stream, Engine::UI::Text& label);

}  // namespace Movra::UI::Layout
