/*
 * Shows the level reward and pays it once, either plain or multiplied after a rewarded video.
 * ShowWidget computes the reward and multiplier and resets the claim state; a button then leads
 * through OnClaim or OnAdsClaim to Pay, and EndStep hides the widget when the payment reports
 * back. The received flag blocks a second payment, m_adInProgress blocks claims while a video
 * request runs, and the show number m_show lets late callbacks from an earlier show be ignored.
 */
#include "game/meta/CustomMoneyProfitWidget.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Graphic.h"
#include "framework/ads/IAds.h"
#include "framework/analytics/IAnalytics.h"
#include "framework/data/User.h"
#include "framework/resultscreen/ICoinsAwaiterAnnouncer.h"
#include "framework/resultscreen/MoneyPayment.h"
#include "game/meta/IMoneyProfitSource.h"

namespace Game::Meta {

using Movra::ResultScreen::SaturatingAdd;
using Movra::ResultScreen::SaturatingMultiply;

// Fewer than three finale jumps still give x2, so 0 and 2 jumps both give 2, while 3 gives 3 and 7
// gives 7.
int32_t CustomMoneyProfitWidget::MultiplierForJumps(int jumps) { return jumps < 3 ? 2 : jumps; }

// An empty list gives white and a single entry serves every multiplier. Otherwise the first entry
// with an equal count wins, and the last entry covers the rest: with counts 2, 3 and 4, a
// multiplier of 9 takes the colour of 4.
Engine::Color CustomMoneyProfitWidget::PickColor(const std::vector<MultiplierColor>& colors, int32_t multiplier) {
    if (colors.empty()) return Engine::Color{1.0f, 1.0f, 1.0f, 1.0f};
    if (colors.size() == 1) return colors.front().Color;
    for (const auto& entry : colors)
        if (entry.count == multiplier) return entry.Color;
    return colors.back().Color;
}

// Any of these services may be unbound and stay null, so each use has to check for it.
void CustomMoneyProfitWidget::Inject(Engine::DI::Container& container) {
    m_user = container.TryResolve<Modules::Core::Modules::Scripts::Model::User::User>();
    m_ads = container.TryResolve<Movra::Ads::IAds>();
    m_analytics = container.TryResolve<Movra::Core::Analytics::IAnalytics>();
    m_source = container.TryResolve<IMoneyProfitSource>();
    m_counter = container.TryResolve<Movra::ResultScreen::ICoinsAwaiterAnnouncer>();
}

void CustomMoneyProfitWidget::Awake() {
    if (auto* button = claimButton.Get()) m_claimClick = button->AddListener([this] { OnClaim(); });
    if (auto* button = adsButton.Get()) m_adsClick = button->AddListener([this] { OnAdsClaim(); });
}

void CustomMoneyProfitWidget::OnDestroy() {
    // The listeners capture this widget by raw pointer, so they must be gone before it is.
    m_claimClick.Disconnect();
    m_adsClick.Disconnect();
}

void CustomMoneyProfitWidget::Send(const char* eventName) {
    Movra::Core::Analytics::SendPopupEvent(m_analytics.get(), eventName, placementPopupName);
}

void CustomMoneyProfitWidget::ShowWidget(Movra::UI::PanelDataPtr widgetData, bool immediate) {
    UiAnimatedWidgetOf::ShowWidget(std::move(widgetData), immediate);
    // A new number makes callbacks still pending from earlier shows stale. It has to change before
    // the flags below are reset, since those callbacks compare it to decide whether they may touch
    // them.
    ++m_show;
    m_ended = false;
    m_adInProgress = false;
    int64_t winReward = m_source ? m_source->WinReward() : 0;
    int64_t levelCoins = m_source ? m_source->LevelCoins() : 0;
    const int jumps = m_source ? m_source->FinaleJumps() : 0;
    if (!m_source) Engine::Log::Error("CustomMoneyProfitWidget: no level reward source is bound; the reward is 0");
    // Saturating helpers keep very large rewards from wrapping around.
    m_reward = SaturatingAdd(winReward, levelCoins);

    if (auto* button = adsButton.Get()) button->Show();
    currentMultiplier = MultiplierForJumps(jumps);
    if (auto* image = multiplierImage.Get()) image->color = PickColor(multiplierColors, currentMultiplier);
    if (auto* text = claimText.Get()) text->text = fmt::format("Claim {0}", m_reward);
    if (auto* text = multiplierText.Get()) text->text = fmt::format("x{0}", currentMultiplier);
    if (auto* text = claimMultiplierText.Get()) text->text = fmt::format("claim x{0}", currentMultiplier);
    if (auto* text = bonusValueText.Get()) text->text = fmt::format("{0}", winReward);
    if (auto* text = levelValueText.Get()) text->text = fmt::format("{0}", levelCoins);
    if (auto* button = claimButton.Get()) button->Show();
    Send("offer_show_popup");
    // Opens claiming again for this show; Pay closes it.
    received = false;
    m_paidBy = "";
    if (m_counter && !m_counter->IsCounterShown()) m_counter->ShowCounter();
}

void CustomMoneyProfitWidget::HideWidget(bool immediate) {
    if (auto* button = adsButton.Get()) button->Hide();
    // The save result is dropped on purpose: the widget hides whether or not saving worked.
    if (m_user) (void)m_user->Save();
    UiAnimatedWidgetOf::HideWidget(immediate);
    if (auto* button = claimButton.Get()) button->Hide();
    m_adInProgress = false;
}

void CustomMoneyProfitWidget::OnClaim() {
    // During a rewarded request the video may still pay: a plain claim now would pay twice.
    if (received || m_adInProgress || !IsShowed.Value()) return;
    Send("offer_skip_popup");
    m_paidBy = "plain";
    Pay(m_reward, coinsPanelAnchor.Get());
}

void CustomMoneyProfitWidget::OnAdsClaim() {
    if (received || m_adInProgress || !IsShowed.Value()) return;
    Send("offer_accept_popup");
    // Copied now, so the video pays the multiplier that was on the button when it was pressed.
    const int32_t multiplier = currentMultiplier;
    if (!m_ads) {
        Engine::Log::Error("CustomMoneyProfitWidget: no ads service is bound; the multiplied claim is unavailable");
        return;
    }
    // Set before the request starts, so a callback that runs at once can clear it and is not
    // overwritten afterwards.
    m_adInProgress = true;
    // The video can outlast the widget, so the callbacks hold a checked reference instead of a raw
    // pointer.
    Engine::Ref<CustomMoneyProfitWidget> self(this);
    const uint64_t show = m_show;
    // Every outcome ends the request; only a success of this very show pays.
    auto ended = [self, show] {
        if (auto* widget = self.Get(); widget && widget->m_show == show) widget->m_adInProgress = false;
    };
    m_ads->TryShowRewardedVideo(
        ended, nullptr,
        [self, show, multiplier] {
            auto* widget = self.Get();
            // A reward counts only while the same show is still visible and unpaid; one that
            // arrives after the widget was hidden pays nothing.
            if (!widget || widget->m_show != show || !widget->IsShowed.Value() || widget->received) return;
            widget->m_adInProgress = false;
            widget->m_paidBy = "ad";
            // The multiplier applies to the whole reward, win part and level coins together: 100 +
            // 20 at x3 pays 360. The ad button's object, if set, is where the payment starts from.
            widget->Pay(SaturatingMultiply(widget->m_reward, multiplier), widget->adsButton.Get()
                                                                              ? widget->adsButton->GetGameObject()
                                                                              : nullptr);
        },
        [ended](const std::string&) { ended(); }, placementPopupName);
}

void CustomMoneyProfitWidget::Pay(int64_t amount, Engine::GameObject* origin) {
    // Closed before anything is paid, so a second click while the payment is still running cannot
    // pay again.
    received = true;
    if (!m_user) {
        Engine::Log::Error("CustomMoneyProfitWidget: no user profile is bound; {} coins are not booked", amount);
        // Nothing is booked without a profile, but the step still ends, so the player is not stuck
        // on the widget.
        EndStep(m_show);
        return;
    }
    Engine::Ref<CustomMoneyProfitWidget> self(this);
    const uint64_t show = m_show;
    // The show number is captured here, so a payment that finishes after the widget was opened
    // again cannot close the newer show.
    Movra::ResultScreen::PayMoney(*m_user, m_counter.get(), amount, origin ? origin->GetTransform() : nullptr, [self, show] {
        if (auto* widget = self.Get()) widget->EndStep(show);
    });
}

void CustomMoneyProfitWidget::EndStep(uint64_t show) {
    if (show != m_show || m_ended) return;  // once per show, never for an earlier one
    // Set before hiding, so a repeated end report for this show returns early.
    m_ended = true;
    if (auto* button = claimButton.Get()) button->SetAnimationSpeed(0.0f);
    HideWidget(false);
}

void CustomMoneyProfitWidget::Register() {
    // The static initializer runs its body on the first call only, so calling Register again
    // declares nothing twice.
    static bool once = [] {
        [[maybe_unused]] static const auto color = Engine::RecordDeclaration<MultiplierColor>("Game.Meta.MultiplierColor")
                                      .Field("count", &MultiplierColor::count)
                                      .Field("Color", &MultiplierColor::Color);
        static auto widget = Engine::ComponentDeclaration<CustomMoneyProfitWidget>("Game.Meta.CustomMoneyProfitWidget");
        widget.Field("placementPopupName", &CustomMoneyProfitWidget::placementPopupName)
            .Field("claimButton", &CustomMoneyProfitWidget::claimButton)
            .Field("adsButton", &CustomMoneyProfitWidget::adsButton)
            .Field("claimText", &CustomMoneyProfitWidget::claimText)
            .Field("multiplierText", &CustomMoneyProfitWidget::multiplierText)
            .Field("claimMultiplierText", &CustomMoneyProfitWidget::claimMultiplierText)
            .Field("bonusValueText", &CustomMoneyProfitWidget::bonusValueText)
            .Field("levelValueText", &CustomMoneyProfitWidget::levelValueText)
            .Field("coinsPanelAnchor", &CustomMoneyProfitWidget::coinsPanelAnchor)
            .Field("multiplierImage", &CustomMoneyProfitWidget::multiplierImage)
            .Field("multiplierColors", &CustomMoneyProfitWidget::multiplierColors);
        return true;
    }();
    (void)once;
}

}  // namespace Game::Meta
