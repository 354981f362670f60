#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "framework/commands/SubscriptionStage.h"
#include "framework/ui/UIPanelAnimator.h"
#include "framework/ui/UIPanelData.h"

namespace Engine {
class GameObject;
namespace DI {
class SignalBus;
}
namespace UI {
class Canvas;
class CanvasScaler;
}  // namespace UI
}  // namespace Engine

namespace Movra::UI {

class UIManager;

// One screen or overlay, on the root of its panel asset. The manager creates
// it, initialises and shows it, and destroys it once it has hidden.
class UIPanel : public Engine::Component, public Movra::Core::StagedSubscriptions<UIPanel> {
public:
    enum class PanelState : int { Hide = 0, Show = 1, Hiding = 2, Showing = 3 };

    std::string TypeName() const override { return "UIPanel"; }

    // ---- editor data ----
    int m_layerOrder = 1;                      // sorting layer; higher draws above lower
    std::vector<UIPanelAnimator> m_animators;  // the parts that make up show and hide

    // ---- set by the manager ----
    std::string PanelId;
    PanelDataPtr BaseData;
    PanelState State = PanelState::Hide;
    Engine::Ref<Engine::UI::Canvas> Canvas;
    Engine::Ref<Engine::UI::CanvasScaler> CanvasScaler;
    Engine::Ref<Engine::GameObject> UiCamera;
    Movra::Core::SubscriptionStage CurrentSubscriptionStage = Movra::Core::SubscriptionStage::None;
    Movra::Core::SubscribersContainer SubscribersContainer;

    void Inject(Engine::DI::Container& container) override;

    // ---- overridable, in slot order ----
    virtual void Initialize(PanelDataPtr data);
    virtual void UpdatePanel(PanelDataPtr data);
    virtual void DeInitialize();
    // Called by the manager every frame while the panel is registered.
    virtual void Tick() {}
    virtual void ShowPanel(bool showInstance);
    virtual void HidePanel(bool hideInstance);
    virtual int GetPanelOrder() const { return m_layerOrder; }

    // Asks the manager to hide this panel by its id (no callback, not instant).
    void InvokeHidePanel();


    UIManager* Manager() const;
    Engine::DI::SignalBus* Signals() const { return m_signals; }
    // For code-built panels (tests, tools): the services Inject would resolve.
    void SetServices(UIManager* manager, Engine::DI::SignalBus* signals);
    bool IsAnimating() const;

protected:
    void OnDestroy() override;
    // The name messages use for this panel.
    std::string Describe() const;

private:
    void StartAnimation(bool show, bool instant);
    Engine::Routine RunAnimation(bool show, bool instant);
    bool AllDone(bool show) const;

    Engine::Ref<UIManager> m_uiManager;
    Engine::DI::SignalBus* m_signals = nullptr;
    Engine::RoutineHandle m_animation;
};

// A panel shown with data of class T.
template <typename T>
class UiPanel : public UIPanel {
public:
    const std::shared_ptr<T>& Data() const { return m_data; }

    void Initialize(PanelDataPtr data) override {
        m_data = CastPanelData<T>(data, Describe());
        UIPanel::Initialize(std::move(data));
    }
    void UpdatePanel(PanelDataPtr data) override {
        m_data = CastPanelData<T>(data, Describe());
        UIPanel::UpdatePanel(std::move(data));
    }
    void DeInitialize() override {
        UIPanel::DeInitialize();
        m_data.reset();
    }

private:
    std::shared_ptr<T> m_data;
};

}  // namespace Movra::UI
