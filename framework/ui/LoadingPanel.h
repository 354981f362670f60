#pragma once

#include <functional>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Reactive.h"
#include "engine/core/Tween.h"
#include "engine/di/Lifecycle.h"
#include "engine/scene/Object.h"
#include "framework/ui/PanelSignals.h"
#include "framework/ui/UIPanel.h"

namespace Engine {
class Transform;
namespace UI {
class Image;
}
}  // namespace Engine

namespace Meta::UI::MessageBoards {

// The cover shown over long transitions. Its visual (an opaque background
// and a spinner) appears only when the transition lasts longer than the
// start delay, and then stays up for at least the minimum duration.
class LoadingPanel : public Movra::UI::UIPanel {
public:
    static constexpr float SHOW_ANIM_DURATION_SEC = 0.2f;
    static constexpr float TRIGGER_VISUAL_DELAY_SEC = 0.1f;
    static constexpr float SPINNER_TURN_SEC = 2.0f;

    std::string TypeName() const override { return "Meta.UI.MessageBoards.LoadingPanel"; }

    Engine::Ref<Engine::UI::Image> m_bgImage;
    Engine::Ref<Engine::Transform> m_loadingTransform;
    float m_delayBeforeShow = 0.5f;
    float m_minShowLoadingDuration = 0.5f;

    bool ShowLoading() const { return m_showLoading; }
    Engine::ReactiveProperty<bool>& CanHide() { return m_canHide; }
    Engine::Event<bool> TriggerVisual;

    void ShowPanel(bool showInstance) override;
    void HidePanel(bool hideInstance) override;

protected:
    void Update() override;
    void OnDestroy() override;

private:
    void ShowVisual();
    static double Now();
    double m_startTime = 0.0;
    double m_visualStartTime = 0.0;
    bool m_showLoading = false;
    Engine::ReactiveProperty<bool> m_canHide{true};
    Engine::TweenHandle m_fade, m_spin, m_trigger;
};

}  // namespace Meta::UI::MessageBoards

namespace Movra::UI {

// Lets module transitions wait until the loading panel may go: it follows
// the loading panel's show and hide through the panel signals.
class UILoadingAwaiter final : public Engine::DI::IDisposable {
public:
    explicit UILoadingAwaiter(Engine::DI::Container& container);
    ~UILoadingAwaiter() override;

    Engine::Event<> LoadingVisualShow;
    Engine::Event<> LoadingVisualHide;

    // Calls back at once when no loading panel is up or it may hide; else when it may.
    void Wait(std::function<void()> callback);
    Meta::UI::MessageBoards::LoadingPanel* Current() const { return m_current.Get(); }
    void Dispose() override;

private:
    void OnShowPanel(ShowPanelSignal& signal);
    void OnHidePanel(HidePanelSignal& signal);
    void OnTriggerVisual(bool visible);
    void Forget();

    Engine::DI::SignalBus* m_signals = nullptr;
    Engine::Ref<Meta::UI::MessageBoards::LoadingPanel> m_current;
    std::vector<std::function<void()>> m_waiting;
    Engine::Subscription m_canHideSubscription;
};

}  // namespace Movra::UI
