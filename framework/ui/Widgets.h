#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>

#include "engine/core/Event.h"
#include "engine/core/Reactive.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "framework/ui/UIPanelAnimator.h"
#include "framework/ui/UIPanelData.h"
#include "engine/anim/Animator.h"
#include "engine/input/Rect.h"
#include "engine/ui/Selectable.h"
#include "framework/commands/DeviceChange.h"

namespace Engine::UI {
class Button;
class Text;
class CanvasScaler;
class RectTransform;
}  // namespace Engine::UI

namespace Movra::UI {

// A part of a screen shown and hidden on its own (result-screen and menu widgets).
class UiAnimatedWidget : public Engine::Component {
public:
    std::string TypeName() const override { return "UiAnimatedWidget"; }

    UIPanelAnimator m_uiPanelAnimator;
    Engine::ReactiveProperty<bool> IsShowed{false};
    PanelDataPtr BaseData;

    // The data class the widget expects; void for the untyped base.
    virtual std::type_index RequiredPanelDataType() const { return typeid(void); }
    virtual void ShowWidget(PanelDataPtr widgetData, bool immediate);
    virtual void HideWidget(bool immediate);
};

template <typename T>
class UiAnimatedWidgetOf : public UiAnimatedWidget {
public:
    const std::shared_ptr<T>& Data() const { return m_data; }
    std::type_index RequiredPanelDataType() const override { return typeid(T); }
    void ShowWidget(PanelDataPtr widgetData, bool immediate) override {
        UiAnimatedWidget::ShowWidget(widgetData, immediate);
        m_data = CastPanelData<T>(widgetData, GetGameObject() ? "widget " + Name() : std::string("widget"));
    }
    void HideWidget(bool immediate) override {
        UiAnimatedWidget::HideWidget(immediate);
        m_data.reset();
    }

private:
    std::shared_ptr<T> m_data;
};

// Light haptic feedback for buttons (the game binds its haptic queue to it).
class IUiHaptics {
public:
    virtual ~IUiHaptics() = default;
    virtual void LightImpact() = 0;
};

// The game's standard button.
class ButtonWidget : public Engine::Component {
public:
    std::string TypeName() const override { return "ButtonWidget"; }

    Engine::Ref<Engine::UI::Button> targetButton;
    Engine::Ref<Engine::UI::Text> buttonText;        // optional
    Engine::Ref<Engine::Animator> targetAnimator;    // optional: "play_show" / "play_hide"

    void Inject(Engine::DI::Container& container) override;

    // An (object, member) action is never registered twice.
    template <typename T>
    void AddListener(T* object, void (T::*member)()) {
        if (!targetButton) return;
        targetButton->onClick.Remove(object, member);
        targetButton->onClick.Add(object, member);
    }
    template <typename T>
    void RemoveListener(T* object, void (T::*member)()) {
        if (targetButton) targetButton->onClick.Remove(object, member);
    }
    Engine::EventHandle AddListener(std::function<void()> action);
    void RemoveListener(Engine::Connection& handle);

    void Show();
    void Hide();
    void SetAnimationSpeed(float speed);
    void SetText(const std::string& message);
    virtual void SetInteractable(bool interactable);
    void SetActive(bool active);

    virtual void Button_OnClick();
    virtual void OnPointerDownHandler();
    virtual void OnPointerUpHandler() {}

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    std::shared_ptr<IUiHaptics> m_haptics;
};

// Fits a rectangle to the screen's safe area (notches, bars).
class UIScreenSafeArea : public Engine::Component {
public:
    std::string TypeName() const override { return "UIScreenSafeArea"; }

    Engine::Ref<Engine::UI::CanvasScaler> m_CanvasScaler;
    Engine::Ref<Engine::UI::RectTransform> m_TargetRectTransform;
    bool m_LeftSide = true;
    bool m_RightSide = true;
    bool m_UpSide = true;
    bool m_BottomSide = true;

    struct Offsets {
        Engine::Vector2 min{0.0f};
        Engine::Vector2 max{0.0f};
    };
    // Lower-left and upper-right offsets for `safeArea` (pixels) on a W x H
    // screen with the canvas scaler's reference resolution.
    static Offsets Compute(const Engine::Rect& safeArea, float width, float height, Engine::Vector2 reference,
                           bool left, bool right, bool up, bool bottom);
    void Apply();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnResolution(glm::ivec2 size);
    void OnOrientation(Movra::Core::Commands::DeviceOrientation orientation);
    Engine::EventHandle m_screenChanged;
};

}  // namespace Movra::UI
