/*
 * Times the visual of a loading cover and lets other code wait for the moment the cover may go.
 * The panel compares unscaled time with two thresholds on each Update: first to bring up the
 * background and spinner, then to set m_canHide. The awaiter learns of the current loading panel
 * from the show and hide signals, forwards its visual events and queues callbacks until m_canHide
 * turns true.
 */
#include "framework/ui/LoadingPanel.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"

namespace Meta::UI::MessageBoards {

using Movra::UI::UIPanel;

double LoadingPanel::Now() { return Engine::Time::unscaledTime; }

void LoadingPanel::ShowPanel(bool showInstance) {
    if (Engine::Transform* spinner = m_loadingTransform.Get()) spinner->GetGameObject()->SetActive(false);
    if (Engine::UI::Image* bg = m_bgImage.Get()) bg->color.a = 0.0f;
    // The start delay counts from here, so the time is taken before the base class begins the
    // show.
    m_startTime = Now();
    UIPanel::ShowPanel(showInstance);
}

void LoadingPanel::Update() {
    if (State != PanelState::Showing && State != PanelState::Show) return;
    const double now = Now();
    // With both durations at 0.5, a show at time 10.0 gets its visual at 10.5 and may hide from
    // 11.0. If the transition ends before 10.5, the visual never comes up and m_canHide is still
    // true.
    if (!m_showLoading && now - m_startTime >= m_delayBeforeShow) ShowVisual();
    if (m_showLoading && !m_canHide.Value() && now - m_visualStartTime >= m_minShowLoadingDuration)
        m_canHide.SetValue(true);
}

void LoadingPanel::ShowVisual() {
    Engine::TweenScheduler& tweens = Engine::Tweens();
    if (Engine::UI::Image* bg = m_bgImage.Get()) {
        Engine::Ref<Engine::UI::Image> image = bg;
        m_fade = tweens
                     .Float(bg->color.a, 1.0f, SHOW_ANIM_DURATION_SEC,
                            [image](float a) {
                                if (image) image->color.a = a;
                            })
                     .SetUpdate(true)
                     .SetTarget(GetGameObject());
    }
    // This callback captures the panel itself, not a Ref, so OnDestroy has to kill it.
    m_trigger = tweens.DelayedCall(TRIGGER_VISUAL_DELAY_SEC, [this] { TriggerVisual.Invoke(true); }, true)
                    .SetTarget(GetGameObject());
    if (Engine::Transform* spinner = m_loadingTransform.Get()) {
        spinner->GetGameObject()->SetActive(true);
        Engine::Ref<Engine::Transform> target = spinner;
        const Engine::Vector3 start = spinner->LocalEulerAngles();
        // One linear turn takes 2 seconds and ends at the angle it began with, so the restart
        // shows no jump. The x and y angles are kept from the transform.
        m_spin = tweens
                     .Float(0.0f, -360.0f, SPINNER_TURN_SEC,
                            [target, start](float z) {
                                if (target) target->SetLocalEulerAngles(Engine::Vector3(start.x, start.y, z));
                            })
                     .SetEase(Engine::Ease::Linear)
                     .SetLoops(-1, Engine::LoopType::Restart)
                     .SetUpdate(true)
                     .SetTarget(GetGameObject());
    }
    m_visualStartTime = Now();
    m_canHide.SetValue(false);
    m_showLoading = true;
}

void LoadingPanel::HidePanel(bool hideInstance) {
    // The spin loops without end, so it has to be stopped explicitly.
    m_spin.Kill();
    // Raised before the hide signal, while the awaiter still listens.
    if (m_showLoading) TriggerVisual.Invoke(false);
    UIPanel::HidePanel(hideInstance);
}

void LoadingPanel::OnDestroy() {
    m_fade.Kill();
    m_spin.Kill();
    m_trigger.Kill();
    UIPanel::OnDestroy();
}

}  // namespace Meta::UI::MessageBoards

namespace Movra::UI {

using Meta::UI::MessageBoards::LoadingPanel;

UILoadingAwaiter::UILoadingAwaiter(Engine::DI::Container& container) : m_signals(&container.Signals()) {
    m_signals->Subscribe<ShowPanelSignal>(this, &UILoadingAwaiter::OnShowPanel);
    m_signals->Subscribe<HidePanelSignal>(this, &UILoadingAwaiter::OnHidePanel);
}

UILoadingAwaiter::~UILoadingAwaiter() { Dispose(); }

void UILoadingAwaiter::Dispose() {
    // The cleared pointer marks the awaiter as disposed; the destructor's call after an explicit
    // Dispose returns here.
    if (!m_signals) return;
    m_signals->Unsubscribe<ShowPanelSignal>(this, &UILoadingAwaiter::OnShowPanel);
    m_signals->Unsubscribe<HidePanelSignal>(this, &UILoadingAwaiter::OnHidePanel);
    m_signals = nullptr;
    Forget();
}

void UILoadingAwaiter::OnShowPanel(ShowPanelSignal& signal) {
    auto* loading = dynamic_cast<LoadingPanel*>(signal.Panel);
    if (!loading) return;
    // Detaches from the previous panel first, so the events of just one panel are forwarded.
    Forget();
    m_current = loading;
    loading->TriggerVisual.Add(this, &UILoadingAwaiter::OnTriggerVisual);
}

void UILoadingAwaiter::OnHidePanel(HidePanelSignal& signal) {
    if (!dynamic_cast<LoadingPanel*>(signal.Panel)) return;
    Forget();
}

void UILoadingAwaiter::Forget() {
    if (LoadingPanel* current = m_current.Get()) current->TriggerVisual.Remove(this, &UILoadingAwaiter::OnTriggerVisual);
    m_current = nullptr;
}

void UILoadingAwaiter::OnTriggerVisual(bool visible) {
    if (visible) LoadingVisualShow.Invoke();
    else LoadingVisualHide.Invoke();
}

void UILoadingAwaiter::Wait(std::function<void()> callback) {
    LoadingPanel* current = m_current.Get();
    if (!current || current->CanHide().Value()) {
        if (callback) callback();
        return;
    }
    m_waiting.push_back(std::move(callback));
    // One subscription serves the whole queue; later waiters only join the list.
    if (m_canHideSubscription.Active()) return;
    m_canHideSubscription = current->CanHide().SubscribeSkipCurrent([this](const bool& canHide) {
        // The subscription is made while the value is false, so the change expected here is to
        // true.
        if (!canHide) {
            Engine::Log::Error("Value on hide loading panel can't be false!");
            return;
        }
        // The list is taken out and the subscription dropped before the calls, so a callback that
        // calls Wait again does not alter the vector being walked.
        auto waiting = std::move(m_waiting);
        m_waiting.clear();
        m_canHideSubscription.Dispose();
        for (auto& cb : waiting)
            if (cb) cb();
    });
}

}  // namespace Movra::UI
