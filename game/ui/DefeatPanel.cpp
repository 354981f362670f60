/*
 * Runs the defeat screen and its count-down. ShowPanel hands the timer widget its seconds and a
 * callback into OnNext, so a lapse and a tap on "next" share one path to the menu, while OnRevive
 * pauses the timer, freezes game time and waits for the ad's answer. The m_left flag joins these
 * paths: whichever leaves first sets it, and the others then stop.
 */
#include "game/ui/DefeatPanel.h"

#include <utility>

#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "framework/ads/IAds.h"
#include "framework/analytics/IAnalytics.h"
#include "framework/gamecore/GameCoreConfig.h"
#include "framework/gamecore/GameStateInterfaces.h"
#include "framework/ui/UIManager.h"

namespace Game::UI::Panels::Defeat {

// The base call goes first because the data is moved into it and read back through Data(). Without
// data the length is 0, the fill starts empty, and the first unpaused Update ends the run with no
// handler to call.
void DefeatTimerWidget::ShowWidget(Movra::UI::PanelDataPtr widgetData, bool immediate) {
    UiAnimatedWidgetOf::ShowWidget(std::move(widgetData), immediate);
    m_seconds = Data() ? Data()->Seconds : 0.0f;
    m_remaining = m_seconds;
    m_running = true;
    SetFill(m_seconds > 0.0f ? 1.0f : 0.0f);
}

void DefeatTimerWidget::HideWidget(bool immediate) {
    m_running = false;
    UiAnimatedWidgetOf::HideWidget(immediate);
}

void DefeatTimerWidget::Update() {
    if (!m_running || paused) return;
    if (m_remaining > 0.0f) m_remaining -= Engine::Time::deltaTime;
    if (m_remaining > 0.0f) {
        // With 5 seconds in all and 2 left, the fill is 0.4. The division cannot meet a zero: time
        // remains only if m_seconds was above zero.
        SetFill(m_remaining / m_seconds);
        return;
    }
    // Cleared before the handler runs, so the lapse is reported once, and a handler that shows the
    // widget again does not have its new run switched off afterwards.
    m_running = false;
    SetFill(0.0f);
    // Copied: the handler may hide the panel and with it this widget's data.
    auto finished = Data() ? Data()->EventTimerFinished : nullptr;
    if (finished) finished(*this);
}

void DefeatTimerWidget::SetFill(float value) {
    if (Engine::UI::Image* image = fill.Get()) image->fillAmount = value;
}

void DefeatPanel::Inject(Engine::DI::Container& container) {
    UIPanel::Inject(container);
    m_config = container.TryResolve<Movra::GameCore::Main::GameCoreConfig>();
    m_levelResult = container.TryResolve<Movra::GameCore::Gameplay::ILevelResult>();
    m_levelExit = container.TryResolve<Movra::GameCore::Gameplay::ILevelExit>();
    m_ads = container.TryResolve<Movra::Ads::IAds>();
    m_analytics = container.TryResolve<Movra::Core::Analytics::IAnalytics>();
}

void DefeatPanel::Awake() {
    if (nextButton) nextButton->onClick.Add(this, &DefeatPanel::OnNext);
    if (adsButton) adsButton->onClick.Add(this, &DefeatPanel::OnRevive);
}

void DefeatPanel::OnDestroy() {
    // Ended first, so the timer callback and late ad answers no longer reach into a panel that is
    // being torn down.
    m_life.End();
    if (nextButton) nextButton->onClick.Remove(this, &DefeatPanel::OnNext);
    if (adsButton) adsButton->onClick.Remove(this, &DefeatPanel::OnRevive);
    UIPanel::OnDestroy();
}

void DefeatPanel::ShowPanel(bool showInstance) {
    UIPanel::ShowPanel(showInstance);
    // A panel shown again may be left again; the buttons are switched back on below because
    // HidePanel switched them off.
    m_left = false;
    if (nextButton) nextButton->GetGameObject()->SetActive(true);
    if (adsButton) adsButton->GetGameObject()->SetActive(true);
    if (DefeatTimerWidget* timer = timerWidget.Get()) {
        auto data = std::make_shared<DefeatTimerWidgetData>();
        data->Seconds = m_config ? m_config->m_retryTimerSeconds : 5.0f;
        // The lapse leaves as "no, thanks" does.
        data->EventTimerFinished = m_life.Guard([this](DefeatTimerWidget&) { OnNext(); });
        timer->ShowWidget(std::move(data), showInstance);
    }
    Send("offer_show_popup");
}

void DefeatPanel::HidePanel(bool hideInstance) {
    if (DefeatTimerWidget* timer = timerWidget.Get()) timer->HideWidget(hideInstance);
    if (nextButton) nextButton->GetGameObject()->SetActive(false);
    if (adsButton) adsButton->GetGameObject()->SetActive(false);
    UIPanel::HidePanel(hideInstance);
}

void DefeatPanel::Send(const char* eventName) {
    Movra::Core::Analytics::SendPopupEvent(m_analytics.get(), eventName, placementPopupName);
}

void DefeatPanel::PauseTimer() {
    if (DefeatTimerWidget* timer = timerWidget.Get()) timer->PauseTimer();
}

void DefeatPanel::ResumeTimer() {
    if (DefeatTimerWidget* timer = timerWidget.Get()) timer->ReviveTimer();
}

void DefeatPanel::OnNext() {
    // Checked here as well as in OnReturnToMenu, so no skip event is sent once the panel has been
    // left.
    if (m_left) return;
    Send("offer_skip_popup");
    OnReturnToMenu();
}

void DefeatPanel::OnReturnToMenu() {
    // One way out per defeat: a tap and the lapse in one frame leave once.
    if (m_left) return;
    // Set before the exit is called, so a call that comes back here during it finds the panel
    // already left.
    m_left = true;
    PauseTimer();
    if (m_levelExit) m_levelExit->OnReturnToMenu();
}

void DefeatPanel::OnRevive() {
    // A second tap while the video is asked for would resume the count-down on its refusal.
    if (m_left || m_requesting || !m_ads) return;
    m_requesting = true;
    Send("offer_accept_popup");
    PauseTimer();
    // The time scale is global and outlives this panel, so each answer to the ad request has to
    // put it back to 1, even when the panel is gone.
    Engine::Time::timeScale = 0.0f;
    // The answer may come after the panel is destroyed. The callbacks copy this watcher and ask it
    // before they touch any member.
    const Engine::Lifetime::Watcher alive = m_life.Watch();
    auto resume = [this, alive] {
        Engine::Time::timeScale = 1.0f;
        if (!alive.Alive()) return;
        m_requesting = false;
        ResumeTimer();
    };
    m_ads->TryShowRewardedVideo(
        resume, [] { Engine::Time::timeScale = 1.0f; },
        [this, alive] {
            Engine::Time::timeScale = 1.0f;
            // The player can still leave through "next" while the video is asked for; the reward
            // must not then restart a level already left.
            if (!alive.Alive() || m_left) return;
            m_requesting = false;
            m_left = true;
            // An earlier resume may have set the count-down going again, so it is stopped once
            // more before the restart.
            PauseTimer();
            if (m_levelResult) m_levelResult->OnLevelRestart();
        },
        [resume](const std::string&) { resume(); }, placementPopupName);
}

}  // namespace Game::UI::Panels::Defeat
