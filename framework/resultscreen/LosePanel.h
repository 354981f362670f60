/*
 * Declares the panel for a lost level and a variant that needs no video. The two differ in
 * RestartNeedRv, which the shared click handlers ask before they request a video or report a skip,
 * so a further variant can change the flow by overriding it.
 */
#pragma once

#include <functional>
#include <memory>

#include "engine/core/Event.h"
#include "engine/scene/Object.h"
#include "framework/ui/UIPanel.h"
#include "framework/ui/Widgets.h"

namespace Movra::Ads {
class IAds;
}
namespace Movra::Core::Analytics {
class IAnalytics;
}
namespace Movra::GameCore::Main {
class GameCoreConfig;
}
namespace Movra::GameCore::Gameplay {
class ILevelResult;
}

namespace Movra::ResultScreen {

class TimerWidget;

// EventReturnToMenu may be left empty; the panel then just hides.
struct LosePanelData : UI::UIPanelData {
    std::function<void()> EventReturnToMenu;
};
struct RestartPanelData : LosePanelData {};

// After a loss: revive through a rewarded video (or at once on the restart
// panel), or leave when the count-down runs out or the player says no.
class LosePanel : public UI::UiPanel<LosePanelData> {
public:
    std::string TypeName() const override { return "LosePanel"; }

    // Read in Initialize, so a later change shows only after the next Initialize.
    bool m_isReviveButtonSmall = false;
    // Any of these references may be unset; the code then skips that button or the timer.
    Engine::Ref<UI::ButtonWidget> m_reviveSmallButton;
    Engine::Ref<UI::ButtonWidget> m_reviveDefaultButton;
    Engine::Ref<UI::ButtonWidget> m_noThanksButton;
    Engine::Ref<TimerWidget> m_timerWidget;

    virtual bool RestartNeedRv() const { return true; }
    // Reached directly when no video is needed, or from the reward callback otherwise. An override
    // has to hide the panel itself, because the callers do not.
    virtual void RestartLevel();

    void Inject(Engine::DI::Container& container) override;
    void Initialize(UI::PanelDataPtr data) override;
    void ShowPanel(bool showInstance) override;
    void HidePanel(bool hideInstance) override;

    void OnRestartLevel();
    void OnReturnToMenu();
    // True from the video request until it is rewarded, ends, fails or the panel is shown or
    // hidden again.
    bool IsReviveRequestInProgress() const { return m_reviveInProgress; }

    static void Register();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Send(const char* eventName);
    void SetTimerPaused(bool paused);

    std::shared_ptr<Ads::IAds> m_ads;
    std::shared_ptr<Core::Analytics::IAnalytics> m_analytics;
    std::shared_ptr<GameCore::Main::GameCoreConfig> m_config;
    std::shared_ptr<GameCore::Gameplay::ILevelResult> m_levelResult;
    Engine::Connection m_smallClick, m_defaultClick, m_noThanksClick;
    // Goes up on each show and each hide, so a callback can tell whether its request still belongs
    // to the current one.
    uint64_t m_show = 0;
    bool m_reviveInProgress = false;
};

// The same without the video: reviving restarts at once.
class RestartPanel : public LosePanel {
public:
    std::string TypeName() const override { return "RestartPanel"; }
    bool RestartNeedRv() const override { return false; }
};

}  // namespace Movra::ResultScreen
