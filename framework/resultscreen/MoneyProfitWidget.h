#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Object.h"
#include "framework/resultscreen/WidgetData.h"
#include "framework/ui/Widgets.h"

namespace Engine {
class GameObject;
namespace UI {
class Text;
}
}  // namespace Engine
namespace Modules::Core::Modules::Scripts::Model::User {
class User;
}
namespace Movra::Ads {
class IAds;
}
namespace Movra::Core::Analytics {
class IAnalytics;
}
namespace Movra::GameCore::Gameplay {
class ILevelResult;
}
namespace Movra::UI {
class UIManager;
}

namespace Movra::ResultScreen {

class ICoinsAwaiterAnnouncer;
class ResultScreenData;

// The framework's money widget: pays the session's SoftMoneyProfit, or that
// times the table's multiplier after a rewarded video. Declining moves the
// next offer one step along the table; a watched video starts it again.
class MoneyProfitWidget : public UI::UiAnimatedWidgetOf<MoneyProfitData> {
public:
    std::string TypeName() const override { return "MoneyProfitWidget"; }

    static constexpr float kNoThanksDelaySeconds = 2.5f;

    // ---- editor data ----
    std::string m_placementPopupName = "result_screen_multi_coins";
    Engine::Ref<Engine::UI::Text> m_moneyText;
    Engine::Ref<UI::ButtonWidget> m_NoThanksButton;
    Engine::Ref<Engine::GameObject> m_multiplierGroup;
    Engine::Ref<UI::ButtonWidget> m_multiplierYesButton;
    Engine::Ref<Engine::UI::Text> m_multiplierTitleText;
    Engine::Ref<Engine::UI::Text> m_multiplierProfitText;
    Engine::Ref<Engine::GameObject> m_noMultiplierGroup;
    Engine::Ref<UI::ButtonWidget> m_continueButton;
    Engine::Ref<UI::ButtonWidget> m_replayButton;
    Engine::Ref<UI::ButtonWidget> m_continueShortButton;
    Engine::Ref<UI::ButtonWidget> m_replayShortButton;
    bool m_isShortNoMultiplier = false;
    bool m_isReplayButton = true;
    Engine::Vector3 m_coinsPanelAnchorPosition{0.0f, -270.0f, 0.0f};

    bool m_received = false;

    void Inject(Engine::DI::Container& container) override;
    void ShowWidget(UI::PanelDataPtr widgetData, bool immediate) override;
    void HideWidget(bool immediate) override;

    void OnYes();
    void OnNoThanks();
    void OnContinue();
    void OnReplay();
    bool IsNoThanksPending() const { return m_noThanksDelay > 0.0f; }
    bool IsAdRequestInProgress() const { return m_adInProgress; }

protected:
    void Update() override;
    void OnDestroy() override;

private:
    UI::ButtonWidget* Continue() const { return m_isShortNoMultiplier ? m_continueShortButton.Get() : m_continueButton.Get(); }
    UI::ButtonWidget* Replay() const { return m_isShortNoMultiplier ? m_replayShortButton.Get() : m_replayButton.Get(); }
    int64_t Profit() const;
    void Pay(int64_t amount, UI::ButtonWidget* origin);
    void EndStep(uint64_t show);
    void Send(const char* eventName);
    void Disconnect();

    std::shared_ptr<ResultScreenData> m_resultScreenData;
    std::shared_ptr<::Modules::Core::Modules::Scripts::Model::User::User> m_user;
    std::shared_ptr<Ads::IAds> m_ads;
    std::shared_ptr<Core::Analytics::IAnalytics> m_analytics;
    std::shared_ptr<GameCore::Gameplay::ILevelResult> m_levelResult;
    std::shared_ptr<ICoinsAwaiterAnnouncer> m_counter;
    Engine::Ref<UI::UIManager> m_uiManager;
    Engine::Connection m_yesClick, m_noThanksClick, m_continueClick, m_replayClick;
    float m_noThanksDelay = 0.0f;  // seconds until the no-thanks button shows; 0: none pending
    uint64_t m_show = 0;
    bool m_adInProgress = false;
    bool m_ended = false;
};

}  // namespace Movra::ResultScreen
