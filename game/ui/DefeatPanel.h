#pragma once

#include "engine/core/Lifetime.h"

#include <functional>
#include <memory>
#include <string>

#include "engine/scene/Object.h"
#include "framework/ui/UIPanel.h"
#include "framework/ui/Widgets.h"

namespace Engine::UI {
class Button;
class Image;
}  // namespace Engine::UI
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
class ILevelExit;
}  // namespace Movra::GameCore::Gameplay

namespace Game::UI::Panels::Defeat {

class DefeatTimerWidget;

class DefeatTimerWidgetData final : public Movra::UI::UIPanelData {
public:
    float Seconds = 5.0f;
    std::function<void(DefeatTimerWidget&)> EventTimerFinished;
};

// The revive count-down: the fill runs from full to empty over Seconds of
// unpaused game time, then EventTimerFinished runs once. Paused, it keeps
// what remains. Hiding stops it.
class DefeatTimerWidget final : public Movra::UI::UiAnimatedWidgetOf<DefeatTimerWidgetData> {
public:
    std::string TypeName() const override { return "Game.UI.Panels.Defeat.DefeatTimerWidget"; }

    Engine::Ref<Engine::UI::Image> fill;
    bool paused = false;

    void ShowWidget(Movra::UI::PanelDataPtr widgetData, bool immediate) override;
    void HideWidget(bool immediate) override;
    void PauseTimer() { paused = true; }
    void ReviveTimer() { paused = false; }

    bool IsRunning() const { return m_running; }
    float Remaining() const { return m_remaining; }

protected:
    void Update() override;

private:
    void SetFill(float value);

    bool m_running = false;
    float m_remaining = 0.0f;
    float m_seconds = 0.0f;
};

// The defeat screen: "next" (or the count-down running out) gives up and
// returns to the menu; the advertisement control asks for a rewarded video
// and, once watched, revives through a level restart. The game freezes
// while the video is asked for; a closed or failed video resumes the count-down.
class DefeatPanel final : public Movra::UI::UIPanel {
public:
    std::string TypeName() const override { return "Game.UI.Panels.Defeat.DefeatPanel"; }

    std::string placementPopupName = "revive_level";
    Engine::Ref<Engine::UI::Button> nextButton;
    Engine::Ref<Engine::UI::Button> adsButton;
    Engine::Ref<DefeatTimerWidget> timerWidget;

    void Inject(Engine::DI::Container& container) override;
    void ShowPanel(bool showInstance) override;
    void HidePanel(bool hideInstance) override;

    void OnNext();
    void OnRevive();
    void OnReturnToMenu();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Send(const char* eventName);
    void PauseTimer();
    void ResumeTimer();

    std::shared_ptr<Movra::GameCore::Main::GameCoreConfig> m_config;
    std::shared_ptr<Movra::GameCore::Gameplay::ILevelResult> m_levelResult;
    std::shared_ptr<Movra::GameCore::Gameplay::ILevelExit> m_levelExit;
    std::shared_ptr<Movra::Ads::IAds> m_ads;
    std::shared_ptr<Movra::Core::Analytics::IAnalytics> m_analytics;
    Engine::Lifetime m_life;
    bool m_left = false;        // returned to the menu or revived
    bool m_requesting = false;  // a rewarded video is asked for
};

}  // namespace Game::UI::Panels::Defeat
