/*
 * Carries one panel through its life: data comes in, a show or hide sets a passing state, and a
 * per-frame routine sets the final state once the animators are done. Subscriptions are released
 * by stage: those of the Show stage when hiding starts, those of the Inactive stage in
 * DeInitialize, and whatever is left on destruction. At most one animation routine is kept at a
 * time.
 */
#include "framework/ui/UIPanel.h"

#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/scene/GameObject.h"
#include "framework/ui/PanelSignals.h"
#include "framework/ui/UIManager.h"

namespace Movra::UI {

using Movra::Core::SubscriptionStage;

void UIPanel::Inject(Engine::DI::Container& container) {
    m_signals = &container.Signals();
    if (auto manager = container.TryResolve<UIManager>()) m_uiManager = Engine::Ref<UIManager>(manager.get());
}

void UIPanel::SetServices(UIManager* manager, Engine::DI::SignalBus* signals) {
    m_uiManager = Engine::Ref<UIManager>(manager);
    m_signals = signals;
}

UIManager* UIPanel::Manager() const { return m_uiManager.Get(); }

// For messages: an object named Shop with the id 7 reads "Shop (7)", and without an id just
// "Shop".
std::string UIPanel::Describe() const {
    std::string name = GetGameObject() ? GetGameObject()->Name() : std::string("panel");
    return PanelId.empty() ? name : name + " (" + PanelId + ")";
}

void UIPanel::Initialize(PanelDataPtr data) {
    BaseData = std::move(data);
    CurrentSubscriptionStage = SubscriptionStage::Inactive;
}

void UIPanel::UpdatePanel(PanelDataPtr data) { BaseData = std::move(data); }

void UIPanel::DeInitialize() {
    BaseData.reset();
    SubscribersContainer.FreeSubscribers(
        Movra::Core::SubscribersContainer::StageKey(SubscriptionStage::Inactive));
    CurrentSubscriptionStage = SubscriptionStage::None;
}

void UIPanel::ShowPanel(bool showInstance) {
    // Set before the animation starts, since a routine with nothing to wait for could finish
    // inside the start call and its final state would then be overwritten.
    State = PanelState::Showing;
    CurrentSubscriptionStage = SubscriptionStage::Show;
    StartAnimation(true, showInstance);
    if (m_signals) m_signals->Fire(ShowPanelSignal{this});
}

void UIPanel::HidePanel(bool hideInstance) {
    State = PanelState::Hiding;
    StartAnimation(false, hideInstance);
    SubscribersContainer.FreeSubscribers(Movra::Core::SubscribersContainer::StageKey(SubscriptionStage::Show));
    CurrentSubscriptionStage = SubscriptionStage::Inactive;
    if (m_signals) m_signals->Fire(HidePanelSignal{this});
}

void UIPanel::InvokeHidePanel() {
    // Goes through the manager, so the hide is tracked and the registration is dropped when it
    // completes.
    if (UIManager* manager = Manager()) manager->HidePanel(PanelId, nullptr, false);
    else Engine::Log::Warning("Panel {} has no panel manager to hide it", Describe());
}

bool UIPanel::IsAnimating() const { return m_animation && Engine::Routines().IsRunning(m_animation); }

void UIPanel::StartAnimation(bool show, bool instant) {
    Engine::RoutineRunner& runner = Engine::Routines();
    // A show routine left running beside a new hide would still write Show at its end.
    if (m_animation) runner.Stop(m_animation);
    m_animation = {};
    m_animation = runner.Start(this, RunAnimation(show, instant));
}

bool UIPanel::AllDone(bool show) const {
    for (const auto& animator : m_animators)
        if (show ? !animator.IsShow() : !animator.IsHide()) return false;
    return true;
}

Engine::Routine UIPanel::RunAnimation(bool show, bool instant) {
    float time = 0.0f;
    std::vector<size_t> waiting;
    waiting.reserve(m_animators.size());
    for (size_t i = 0; i < m_animators.size(); ++i) waiting.push_back(i);
    while (!waiting.empty()) {
        for (auto it = waiting.begin(); it != waiting.end();) {
            UIPanelAnimator& animator = m_animators[*it];
            const float delay = show ? animator.m_showConfig.m_delay : animator.m_hideConfig.m_delay;
            if (time >= delay) {
                if (show) animator.PlayShow(instant);
                else animator.PlayHide(instant);
                it = waiting.erase(it);
            } else {
                ++it;
            }
        }
        co_await Engine::WaitFrame();
        time += Engine::Time::deltaTime;
    }
    while (!AllDone(show)) co_await Engine::WaitFrame();
    State = show ? PanelState::Show : PanelState::Hide;
}

void UIPanel::OnDestroy() {
    // The routine uses this panel's members after each frame wait, so it must not outlive the
    // panel.
    if (m_animation) Engine::Routines().Stop(m_animation);
    m_animation = {};
    SubscribersContainer.FreeAllSubscribers();
}

}  // namespace Movra::UI
