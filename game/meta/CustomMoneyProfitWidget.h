#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Object.h"
#include "framework/resultscreen/WidgetData.h"
#include "framework/ui/Widgets.h"

namespace Engine {
class GameObject;
namespace UI {
class Image;
class Text;
}  // namespace UI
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
namespace Movra::ResultScreen {
class ICoinsAwaiterAnnouncer;
}

namespace Game::Meta {

class IMoneyProfitSource;

struct MultiplierColor {
    int32_t count = 0;  // a multiplier value
    Engine::Color Color;
};

// The game's money widget after a win: claim the reward, or watch a rewarded
// video for the reward times the finale's multiplier; the coins fly to the
// counter and the widget hides, so its queue moves on.
class CustomMoneyProfitWidget : public Movra::UI::UiAnimatedWidgetOf<Movra::ResultScreen::MoneyProfitData> {
public:
    std::string TypeName() const override { return "CustomMoneyProfitWidget"; }

    // ---- editor data ----
    std::string placementPopupName = "result_screen_multi_coins";
    Engine::Ref<Movra::UI::ButtonWidget> claimButton;
    Engine::Ref<Movra::UI::ButtonWidget> adsButton;
    Engine::Ref<Engine::UI::Text> claimText;
    Engine::Ref<Engine::UI::Text> multiplierText;
    Engine::Ref<Engine::UI::Text> claimMultiplierText;
    Engine::Ref<Engine::UI::Text> bonusValueText;
    Engine::Ref<Engine::UI::Text> levelValueText;
    Engine::Ref<Engine::GameObject> coinsPanelAnchor;
    Engine::Ref<Engine::UI::Image> multiplierImage;
    std::vector<MultiplierColor> multiplierColors;

    int32_t currentMultiplier = 2;
    bool received = false;

    void Inject(Engine::DI::Container& container) override;
    void ShowWidget(Movra::UI::PanelDataPtr widgetData, bool immediate) override;
    void HideWidget(bool immediate) override;

    void OnClaim();
    void OnAdsClaim();

    // 2 below three jumps, else the jumps.
    static int32_t MultiplierForJumps(int jumps);
    // White without entries; the only entry's colour; else the first entry
    // for `multiplier`, or the last entry.
    static Engine::Color PickColor(const std::vector<MultiplierColor>& colors, int32_t multiplier);
    // The plain reward of the current show (win reward + level coins).
    int64_t Reward() const { return m_reward; }
    bool IsAdRequestInProgress() const { return m_adInProgress; }
    // How the current show paid: "plain", "ad", or "" before a payment.
    const char* PaidBy() const { return m_paidBy; }

    static void Register();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Pay(int64_t amount, Engine::GameObject* origin);
    void EndStep(uint64_t show);
    void Send(const char* eventName);

    std::shared_ptr<Modules::Core::Modules::Scripts::Model::User::User> m_user;
    std::shared_ptr<Movra::Ads::IAds> m_ads;
    std::shared_ptr<Movra::Core::Analytics::IAnalytics> m_analytics;
    std::shared_ptr<IMoneyProfitSource> m_source;
    std::shared_ptr<Movra::ResultScreen::ICoinsAwaiterAnnouncer> m_counter;
    Engine::Connection m_claimClick, m_adsClick;
    int64_t m_reward = 0;
    uint64_t m_show = 0;       // counts shows, so late callbacks of an earlier one do nothing
    bool m_adInProgress = false;
    bool m_ended = false;      // the end step ran for this show
    const char* m_paidBy = "";
};

}  // namespace Game::Meta
