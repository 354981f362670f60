/*
 * Offers the player the level's profit, multiplied for watching a video after a win or plain on
 * request. ShowWidget sets up the win or loss layout and connects its buttons; the handlers choose
 * an amount and hand it to Pay, which books it and leads to EndStep once the coins have landed.
 * m_received lets a show pay once, m_adInProgress blocks other claims during a video, and m_show
 * marks callbacks left over from an earlier show. EndStep finally closes the result panel and the
 * coin counter.
 */
#include "framework/resultscreen/MoneyProfitWidget.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Graphic.h"
#include "framework/ads/IAds.h"
#include "framework/analytics/IAnalytics.h"
#include "framework/data/NumberFormat.h"
#include "framework/data/User.h"
#include "framework/gamecore/GameStateInterfaces.h"
#include "framework/resultscreen/ICoinsAwaiterAnnouncer.h"
#include "framework/resultscreen/MoneyPayment.h"
#include "framework/resultscreen/ResultPanel.h"
#include "framework/resultscreen/ResultScreenData.h"
#include "framework/ui/UIManager.h"

namespace Movra::ResultScreen {

void MoneyProfitWidget::Inject(Engine::DI::Container& container) {
    m_resultScreenData = container.TryResolve<ResultScreenData>();
    m_user = container.TryResolve<::Modules::Core::Modules::Scripts::Model::User::User>();
    m_ads = container.TryResolve<Ads::IAds>();
    m_analytics = container.TryResolve<Core::Analytics::IAnalytics>();
    m_levelResult = container.TryResolve<GameCore::Gameplay::ILevelResult>();
    m_counter = container.TryResolve<ICoinsAwaiterAnnouncer>();
    m_uiManager = container.TryResolve<UI::UIManager>().get();
}

void MoneyProfitWidget::OnDestroy() { Disconnect(); }

void MoneyProfitWidget::Disconnect() {
    m_yesClick.Disconnect();
    m_noThanksClick.Disconnect();
    m_continueClick.Disconnect();
    m_replayClick.Disconnect();
}

void MoneyProfitWidget::Send(const char* eventName) {
    Core::Analytics::SendPopupEvent(m_analytics.get(), eventName, m_placementPopupName);
}

// Turns the floating-point profit into whole coins, rounding to the nearest with halves away from
// zero: 12.5 becomes 13. Missing data counts as 0.
int64_t MoneyProfitWidget::Profit() const {
    const double profit = Data() ? Data()->SoftMoneyProfit : 0.0;
    if (!(profit > 0.0)) return 0;  // NaN too
    // The 64-bit maximum is about 9.22e18, and llround has no defined result beyond it, so larger
    // profits are capped before the conversion.
    if (profit >= 9.2e18) return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(std::llround(profit));
}

void MoneyProfitWidget::ShowWidget(UI::PanelDataPtr widgetData, bool immediate) {
    UiAnimatedWidgetOf::ShowWidget(std::move(widgetData), immediate);
    // State from the last show is cleared first, and the old listeners are dropped so that a
    // widget shown twice does not answer one click twice.
    ++m_show;
    m_ended = false;
    m_adInProgress = false;
    m_noThanksDelay = 0.0f;
    Disconnect();
    // Without a multiplier or a positive profit there is nothing to offer. The negated comparison
    // catches NaN as well.
    if (!Data() || !Data()->HasMultiplier() || !(Data()->SoftMoneyProfit > 0.0)) {
        HideWidget(true);
        return;
    }
    // Cleared only once there is an offer, which opens this show for a single payment.
    m_received = false;
    if (m_counter) m_counter->ShowCounter();
    const int64_t profit = Profit();
    if (auto* text = m_moneyText.Get()) text->text = Utils::FormatNumber(static_cast<double>(profit), "0");

    if (Data()->IsWin) {
        Send("offer_show_popup");
        if (auto* group = m_noMultiplierGroup.Get()) group->SetActive(false);
        if (auto* replay = Replay()) replay->SetActive(false);
        if (auto* group = m_multiplierGroup.Get()) group->SetActive(true);
        if (auto* yes = m_multiplierYesButton.Get()) {
            yes->Show();
            m_yesClick = yes->AddListener([this] { OnYes(); });
        }
        if (auto* title = m_multiplierTitleText.Get()) title->text = fmt::format("x{0}", Data()->Multiplier);
        if (auto* no = m_NoThanksButton.Get()) {
            m_noThanksClick = no->AddListener([this] { OnNoThanks(); });
            // After a win the refusal starts hidden and Update reveals it when the delay has run
            // out. After a loss it is there at once.
            no->SetActive(false);
            m_noThanksDelay = kNoThanksDelaySeconds;
        }
        // Uses the same saturated product as OnYes, so the figure shown is the amount paid: a
        // profit of 120 with multiplier 3 shows and pays 360.
        if (auto* text = m_multiplierProfitText.Get())
            text->text = Utils::FormatNumber(static_cast<double>(SaturatingMultiply(profit, Data()->Multiplier)), "0");
    } else {
        if (auto* group = m_multiplierGroup.Get()) group->SetActive(false);
        if (auto* cont = Continue()) cont->SetActive(false);
        if (auto* group = m_noMultiplierGroup.Get()) group->SetActive(true);
        if (auto* no = m_NoThanksButton.Get()) {
            no->SetActive(true);
            m_noThanksClick = no->AddListener([this] { OnNoThanks(); });
        }
        if (auto* replay = Replay()) {
            replay->SetActive(m_isReplayButton);
            if (m_isReplayButton) m_replayClick = replay->AddListener([this] { OnReplay(); });
        }
    }
}

void MoneyProfitWidget::Update() {
    // Zero means that no reveal is pending. The timer is set back to exactly zero when it runs
    // out, so the button is activated once.
    if (m_noThanksDelay <= 0.0f) return;
    m_noThanksDelay -= Engine::Time::deltaTime;
    if (m_noThanksDelay > 0.0f) return;
    m_noThanksDelay = 0.0f;
    if (auto* no = m_NoThanksButton.Get()) no->SetActive(true);
}

void MoneyProfitWidget::HideWidget(bool immediate) {
    UiAnimatedWidgetOf::HideWidget(immediate);
    m_noThanksDelay = 0.0f;
    m_adInProgress = false;
    Disconnect();
}

void MoneyProfitWidget::OnYes() {
    if (m_received || m_adInProgress || !Data()) return;
    Send("offer_accept_popup");
    if (!m_ads) {
        Engine::Log::Error("MoneyProfitWidget: no ads service is bound; the multiplied claim is unavailable");
        return;
    }
    m_adInProgress = true;
    Engine::Ref<MoneyProfitWidget> self(this);
    const uint64_t show = m_show;
    // Fixed before the video starts, so the reward does not depend on what the widget's data holds
    // when the video ends.
    const int64_t amount = SaturatingMultiply(Profit(), Data()->Multiplier);
    // Reopens the choice after a video that ended or failed, but not for a later show, which may
    // have a request of its own.
    auto ended = [self, show] {
        if (auto* widget = self.Get(); widget && widget->m_show == show) widget->m_adInProgress = false;
    };
    m_ads->TryShowRewardedVideo(
        ended, nullptr,
        [self, show, amount] {
            auto* widget = self.Get();
            // IsShowed is tested beside the show number because HideWidget does not change m_show.
            // m_received guards against a reward reported twice.
            if (!widget || widget->m_show != show || !widget->IsShowed.Value() || widget->m_received) return;
            widget->m_adInProgress = false;
            if (widget->m_resultScreenData) {
                // Taking the offer restarts the count of refusals; OnNoThanks raises it by one
                // each time.
                widget->m_resultScreenData->SetProfitMultiplierTryIndex(0);
                (void)widget->m_resultScreenData->Save();
            }
            widget->Pay(amount, widget->m_multiplierYesButton.Get());
            // Cancels a pending reveal, so the refusal button does not appear after the reward has
            // been paid.
            widget->m_noThanksDelay = 0.0f;
        },
        [ended](const std::string&) { ended(); }, m_placementPopupName);
}

void MoneyProfitWidget::OnNoThanks() {
    if (m_received || m_adInProgress || !Data()) return;
    Send("offer_skip_popup");
    if (m_resultScreenData) {
        const int32_t index = m_resultScreenData->ProfitMultiplierTryIndex();
        // The count stays at its maximum instead of overflowing.
        if (index < std::numeric_limits<int32_t>::max()) m_resultScreenData->SetProfitMultiplierTryIndex(index + 1);
        (void)m_resultScreenData->Save();
    }
    Pay(Profit(), m_NoThanksButton.Get());
}

void MoneyProfitWidget::OnContinue() {
    if (m_received || m_adInProgress || !Data()) return;
    Pay(Profit(), Continue());
}

void MoneyProfitWidget::OnReplay() {
    if (m_levelResult) m_levelResult->OnLevelRestart();
}

void MoneyProfitWidget::Pay(int64_t amount, UI::ButtonWidget* origin) {
    // Set before anything is paid, because the end step can run inside PayMoney when no coins fly.
    m_received = true;
    Engine::Ref<MoneyProfitWidget> self(this);
    const uint64_t show = m_show;
    // The coins may land after the widget is gone or shown again, so the end step carries a Ref
    // and the number of its show.
    auto endStep = [self, show] {
        if (auto* widget = self.Get()) widget->EndStep(show);
    };
    // Nothing can be booked without a user, but the end step still runs so that the player is not
    // left on the result screen.
    if (!m_user) {
        Engine::Log::Error("MoneyProfitWidget: no user profile is bound; {} coins are not booked", amount);
        endStep();
        return;
    }
    // The coins start from the button that was pressed; without one the origin is null.
    PayMoney(*m_user, m_counter.get(), amount, origin ? origin->GetGameObject()->GetTransform() : nullptr, endStep);
}

void MoneyProfitWidget::EndStep(uint64_t show) {
    // Ignores an end step from an earlier show and a second one from the same show, which could
    // otherwise close a newer result panel.
    if (show != m_show || m_ended) return;
    m_ended = true;
    if (UI::UIManager* manager = m_uiManager.Get()) ResultPanel::HideIfShown(*manager);
    if (m_counter && m_counter->IsCounterShown()) m_counter->HideCounter();
}

}  // namespace Movra::ResultScreen
