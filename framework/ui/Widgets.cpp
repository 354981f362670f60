/*
 * Gives the widgets their run-time behaviour: playing in and out, relaying button events and
 * fitting a rectangle to the safe area. The button subscribes in Awake and unsubscribes in
 * OnDestroy, while the safe-area component listens only between OnEnable and OnDisable. Screen
 * events all lead to Apply, which gathers the current values, has Compute turn them into offsets
 * and writes those to the rectangle.
 */
#include "framework/ui/Widgets.h"

#include "engine/di/Container.h"
#include "engine/input/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace Movra::UI {

// ---- UiAnimatedWidget ----------------------------------------------------------

void UiAnimatedWidget::ShowWidget(PanelDataPtr widgetData, bool immediate) {
    IsShowed.SetValue(true);
    BaseData = std::move(widgetData);
    m_uiPanelAnimator.PlayShow(immediate);
}

// The data is released as soon as the hide is triggered, so code running during the animation
// can't rely on BaseData.
void UiAnimatedWidget::HideWidget(bool immediate) {
    m_uiPanelAnimator.PlayHide(immediate);
    BaseData.reset();
    IsShowed.SetValue(false);
}

// ---- ButtonWidget --------------------------------------------------------------

void ButtonWidget::Inject(Engine::DI::Container& container) { m_haptics = container.TryResolve<IUiHaptics>(); }

void ButtonWidget::Awake() {
    if (!targetButton) targetButton = GetGameObject()->GetComponent<Engine::UI::Button>();
    if (!targetButton) return;
    targetButton->onClick.Add(this, &ButtonWidget::Button_OnClick);
    targetButton->onPointerDown.Add(this, &ButtonWidget::OnPointerDownHandler);
    targetButton->onPointerUp.Add(this, &ButtonWidget::OnPointerUpHandler);
}

// Mirrors Awake pair by pair; a subscription left behind would call into a destroyed widget.
void ButtonWidget::OnDestroy() {
    if (!targetButton) return;
    targetButton->onClick.Remove(this, &ButtonWidget::Button_OnClick);
    targetButton->onPointerDown.Remove(this, &ButtonWidget::OnPointerDownHandler);
    targetButton->onPointerUp.Remove(this, &ButtonWidget::OnPointerUpHandler);
}

// Function objects can't be compared, so the returned handle is the way to detach this action. It
// is empty when there is no button or no action.
Engine::EventHandle ButtonWidget::AddListener(std::function<void()> action) {
    if (!targetButton || !action) return {};
    return targetButton->onClick.Add(std::move(action));
}

void ButtonWidget::RemoveListener(Engine::Connection& handle) {
    handle.Disconnect();
}

void ButtonWidget::Button_OnClick() {
    if (m_haptics) m_haptics->LightImpact();
}

void ButtonWidget::OnPointerDownHandler() {
    if (m_haptics) m_haptics->LightImpact();
}

// Activation comes first because Hide switches the object off when there is no animator.
void ButtonWidget::Show() {
    if (targetButton) targetButton->GetGameObject()->SetActive(true);
    if (Engine::Animator* animator = targetAnimator.Get()) {
        animator->ResetTrigger(UIPanelAnimator::kPlayHide);
        animator->SetTrigger(UIPanelAnimator::kPlayShow);
    }
}

// With an animator the object stays active so that the animation can play; without one it
// disappears at once.
void ButtonWidget::Hide() {
    if (Engine::Animator* animator = targetAnimator.Get()) {
        animator->ResetTrigger(UIPanelAnimator::kPlayShow);
        animator->SetTrigger(UIPanelAnimator::kPlayHide);
    } else if (targetButton) {
        targetButton->GetGameObject()->SetActive(false);
    }
}

void ButtonWidget::SetAnimationSpeed(float speed) {
    if (Engine::Animator* animator = targetAnimator.Get()) animator->speed = speed;
}

void ButtonWidget::SetText(const std::string& message) {
    if (Engine::UI::Text* text = buttonText.Get()) text->text = message;
}

void ButtonWidget::SetInteractable(bool interactable) {
    if (targetButton) targetButton->interactable = interactable;
}

void ButtonWidget::SetActive(bool active) { GetGameObject()->SetActive(active); }

// ---- UIScreenSafeArea ----------------------------------------------------------

UIScreenSafeArea::Offsets UIScreenSafeArea::Compute(const Engine::Rect& safe, float width, float height,
                                                    Engine::Vector2 reference, bool left, bool right, bool up,
                                                    bool bottom) {
    // On a 1000 x 2000 screen with reference 500 x 1000, a safe area at y 100 with height 1800
    // gives min.y 50 and max.y -50. The max values are negative because they pull the upper-right
    // corner inwards. A side switched off stays at 0, as does everything for a screen without
    // size.
    Offsets out;
    if (width <= 0.0f || height <= 0.0f) return out;
    out.min.x = left ? safe.x / width * reference.x : 0.0f;
    out.min.y = bottom ? safe.y / height * reference.y : 0.0f;
    out.max.x = right ? -(width - safe.width - safe.x) / width * reference.x : 0.0f;
    out.max.y = up ? -(height - safe.height - safe.y) / height * reference.y : 0.0f;
    return out;
}

// References already assigned are kept. Apply runs here so that the first fit doesn't wait for a
// screen event.
void UIScreenSafeArea::Awake() {
    if (!m_CanvasScaler) m_CanvasScaler = GetGameObject()->GetComponentInParent<Engine::UI::CanvasScaler>();
    if (!m_TargetRectTransform) m_TargetRectTransform = GetGameObject()->GetComponent<Engine::UI::RectTransform>();
    Apply();
}

// One screen change may arrive through several of these events; Apply starts from current values
// each time, so repeats give the same result.
void UIScreenSafeArea::OnEnable() {
    Movra::Core::Commands::DeviceChange::OnResolutionChange.Add(this, &UIScreenSafeArea::OnResolution);
    Movra::Core::Commands::DeviceChange::OnOrientationChange.Add(this, &UIScreenSafeArea::OnOrientation);
    m_screenChanged = Engine::Screen::Changed().Add([this] { Apply(); });
}

void UIScreenSafeArea::OnDisable() {
    Movra::Core::Commands::DeviceChange::OnResolutionChange.Remove(this, &UIScreenSafeArea::OnResolution);
    Movra::Core::Commands::DeviceChange::OnOrientationChange.Remove(this, &UIScreenSafeArea::OnOrientation);
    // The lambda can only be removed through its handle, which is then cleared for the next
    // OnEnable.
    Engine::Screen::Changed().Remove(m_screenChanged);
    m_screenChanged = {};
}

void UIScreenSafeArea::OnResolution(glm::ivec2) { Apply(); }
void UIScreenSafeArea::OnOrientation(Movra::Core::Commands::DeviceOrientation) { Apply(); }

void UIScreenSafeArea::Apply() {
    Engine::UI::CanvasScaler* scaler = m_CanvasScaler.Get();
    Engine::UI::RectTransform* rect = m_TargetRectTransform.Get();
    if (!scaler || !rect) return;
    Engine::Rect safe = Engine::Screen::SafeArea();
    // Substituting the full screen makes all four offsets 0.
    if (safe.width <= 0.0f || safe.height <= 0.0f)  // empty: the whole screen
        safe = Engine::Rect(0.0f, 0.0f, static_cast<float>(Engine::Screen::Width()),
                            static_cast<float>(Engine::Screen::Height()));
    const Offsets offsets =
        Compute(safe, static_cast<float>(Engine::Screen::Width()),
                static_cast<float>(Engine::Screen::Height()), scaler->referenceResolution, m_LeftSide, m_RightSide,
                m_UpSide, m_BottomSide);
    rect->SetOffsetMin(offsets.min);
    rect->SetOffsetMax(offsets.max);
}

}  // namespace Movra::UI
