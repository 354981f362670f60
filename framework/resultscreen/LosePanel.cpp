/*
 * Runs the choice a player has after losing: restart the level, through a rewarded video where one
 * is required, or go back to the menu. ShowPanel starts the count-down, whose end takes the same
 * path as the no-thanks button. Both revive buttons lead to OnRestartLevel, which pauses the
 * count-down while a video is requested. Since video callbacks can arrive late, each remembers the
 * m_show number of its request and does nothing once that number has moved on.
 */
#include "framework/resultscreen/LosePanel.h"

#include "engine/di/Container.h"
#include "engine/scene/GameObject.h"
#include "framework/ads/IAds.h"
#include "framework/analytics/IAnalytics.h"
#include "framework/gamecore/GameCoreConfig.h"
#include "framework/gamecore/GameStateInterfaces.h"
#include "framework/resultscreen/TimerWidget.h"

namespace Movra::ResultScreen {

namespace {
constexpr const char* kPopupName = "level_revive";
}

void LosePanel::Inject(Engine::DI::Container& container) {
    // The services are resolved with TryResolve and may be missing, so the code below tests the
    // pointers before use.
    UIPanel::Inject(container);
    m_ads = container.TryResolve<Ads::IAds>();
    m_analytics = container.TryResolve<Core::Analytics::IAnalytics>();
    m_config = container.TryResolve<GameCore::Main::GameCoreConfig>();
    m_levelResult = container.TryResolve<GameCore::Gameplay::ILevelResult>();
}

void LosePanel::Awake() {
    if (auto* b = m_reviveSmallButton.Get()) m_smallClick = b->AddListener([this] { OnRestartLevel(); });
    if (auto* b = m_reviveDefaultButton.Get()) m_defaultClick = b->AddListener([this] { OnRestartLevel(); });
    if (auto* b = m_noThanksButton.Get()) m_noThanksClick = b->AddListener([this] { OnReturnToMenu(); });
}

void LosePanel::OnDestroy() {
    m_smallClick.Disconnect();
    m_defaultClick.Disconnect();
    m_noThanksClick.Disconnect();
    UIPanel::OnDestroy();
}

void LosePanel::Initialize(UI::PanelDataPtr data) {
    UiPanel::Initialize(std::move(data));
    // Just one of the two revive buttons is active, chosen by m_isReviveButtonSmall. Both have a
    // listener from Awake, so the flag can differ between panels without rewiring.
    if (auto* b = m_reviveSmallButton.Get()) b->SetActive(m_isReviveButtonSmall);
    if (auto* b = m_reviveDefaultButton.Get()) b->SetActive(!m_isReviveButtonSmall);
}

void LosePanel::Send(const char* eventName) {
    Core::Analytics::SendPopupEvent(m_analytics.get(), eventName, kPopupName);
}

void LosePanel::SetTimerPaused(bool paused) {
    if (auto* timer = m_timerWidget.Get()) timer->SetPaused(paused);
}

void LosePanel::ShowPanel(bool showInstance) {
    UIPanel::ShowPanel(showInstance);
    // A new number for this show, which makes callbacks from an earlier one stale.
    ++m_show;
    m_reviveInProgress = false;
    Send("offer_show_popup");
    if (auto* timer = m_timerWidget.Get()) {
        auto data = std::make_shared<TimerWidgetData>();
        // Without a config the count-down lasts 5 seconds.
        data->Seconds = m_config ? m_config->m_retryTimerSeconds : 5.0f;
        // The timer's callback holds a Ref instead of a raw this, so it can find out that the
        // panel is gone.
        Engine::Ref<LosePanel> self(this);
        data->EventTimerFinished = [self](TimerWidget&) {
            if (auto* panel = self.Get()) panel->OnReturnToMenu();
        };
        timer->GetGameObject()->SetActive(true);
        timer->ShowWidget(std::move(data), false);
    }
}

void LosePanel::HidePanel(bool hideInstance) {
    ++m_show;  // a video still running for this show pays nothing any more
    m_reviveInProgress = false;
    if (auto* timer = m_timerWidget.Get()) timer->HideWidget(false);
    UIPanel::HidePanel(hideInstance);
}

void LosePanel::OnRestartLevel() {
    // When no video is needed the restart is immediate, and no offer event is sent for it.
    if (!RestartNeedRv()) {
        RestartLevel();
        return;
    }
    // A second tap during a request is dropped before the accept event, so one request is reported
    // once.
    if (m_reviveInProgress) return;
    Send("offer_accept_popup");
    if (!m_ads) {
        Engine::Log::Error("LosePanel: no ads service is bound; revive is unavailable");
        return;
    }
    // The count-down waits while the video plays, so it cannot close the
    // panel under a revive the player is watching.
    m_reviveInProgress = true;
    SetTimerPaused(true);
    Engine::Ref<LosePanel> self(this);
    const uint64_t show = m_show;
    // Brings the panel back to its waiting state. If the request was made in show 3 and the panel
    // has since been hidden, m_show is 4 and the new state is left alone.
    auto resume = [self, show] {
        auto* panel = self.Get();
        if (!panel || panel->m_show != show) return;
        panel->m_reviveInProgress = false;
        panel->SetTimerPaused(false);
    };
    // The first callback and the failure callback both resume the count-down; the reward callback
    // restarts the level instead and leaves the timer paused.
    m_ads->TryShowRewardedVideo(
        resume, nullptr,
        [self, show] {
            auto* panel = self.Get();
            if (!panel || panel->m_show != show) return;  // hid meanwhile: nothing to revive
            panel->m_reviveInProgress = false;
            panel->RestartLevel();
        },
        [resume](const std::string&) { resume(); }, kPopupName);
}

void LosePanel::RestartLevel() {
    InvokeHidePanel();
    if (m_levelResult) m_levelResult->OnLevelRestart();
}

void LosePanel::OnReturnToMenu() {
    // The skip event is tied to the video offer, so a panel that restarts without a video does not
    // send it. A count-down that runs out is reported as a skip too.
    if (RestartNeedRv()) Send("offer_skip_popup");
    InvokeHidePanel();
    if (Data() && Data()->EventReturnToMenu) {
        auto returnToMenu = Data()->EventReturnToMenu;  // the hide may drop the data
        returnToMenu();
    }
}

}  // namespace Movra::ResultScreen
