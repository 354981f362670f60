/*
 * Shows the profile's coin balance and turns announced rises into flying coins. ShowPanel writes
 * the balance and subscribes to the awaiter signals and to balance changes. Await holds one
 * pending announcement, which the next balance change takes: a rise above the shown number starts
 * a flight whose landings step the label up, while an unannounced change is written at once. An
 * announcement must therefore arrive before its balance change.
 */
#include "framework/ui/CustomCoinsPanel.h"

#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/di/SignalBus.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "framework/data/NumberFormat.h"
#include "framework/data/User.h"

namespace UI::Panels {

using Movra::UI::CoinsAwaiter;
using Movra::UI::CustomCoinsAwaiter;
using UserModel = Modules::Core::Modules::Scripts::Model::User::User;

void CustomCoinsPanel::Inject(Engine::DI::Container& container) {
    UiPanel::Inject(container);
    m_user = container.TryResolve<UserModel>();
}

std::shared_ptr<CoinsPanelData> CustomCoinsPanel::DefaultData() const {
    auto data = std::make_shared<CoinsPanelData>();
    if (m_contentRectTransform) data->AnchorPosition = m_contentRectTransform->anchoredPosition;
    return data;
}

void CustomCoinsPanel::Initialize(Movra::UI::PanelDataPtr data) {
    // Default data carries the content box's present position, so the line below then leaves the
    // box where it is.
    UiPanel::Initialize(data ? std::move(data) : DefaultData());
    if (m_contentRectTransform && Data()) m_contentRectTransform->anchoredPosition = Data()->AnchorPosition;
}

void CustomCoinsPanel::UpdatePanel(Movra::UI::PanelDataPtr data) {
    UiPanel::UpdatePanel(data ? std::move(data) : DefaultData());
}

void CustomCoinsPanel::SetShowedCoins(double value) {
    m_lastCoinsCount = value;
    if (m_coinsValue) m_coinsValue->text = Movra::Utils::FormatNumber(value, m_defaultFormat);
    RebuildTransforms();
}

void CustomCoinsPanel::RebuildTransforms() {
    // One pass lays out the content box and its row now, instead of waiting
    // for the next frame.
    Engine::UI::LayoutRebuilder::ForceRebuildLayoutImmediate(m_contentRectTransform.Get());
}

void CustomCoinsPanel::ShowPanel(bool showInstance) {
    UiPanel::ShowPanel(showInstance);
    if (!m_user) Engine::Log::Error("{} has no user profile to show the coins of", Describe());
    // Read afresh on each show, so a flight cut short by HidePanel leaves no half-counted number
    // behind.
    m_lastCoinsCount = m_user ? m_user->CoinsCount() : 0.0;
    if (m_coinsValue) m_coinsValue->text = Movra::Utils::FormatNumber(m_lastCoinsCount, m_defaultFormat);
    if (Engine::DI::SignalBus* bus = Signals()) {
        m_awaiterConnection = bus->Subscribe<CoinsAwaiter>([this](CoinsAwaiter& a) { OnCoinsAwait(a); });
        // Declared by the level's container; the counter takes it wherever it can see it.
        if (bus->IsDeclared<CustomCoinsAwaiter>())
            m_customAwaiterConnection =
                bus->Subscribe<CustomCoinsAwaiter>([this](CustomCoinsAwaiter& a) { OnCoinsAwait(a); });
    }
    if (m_user)
        Subscribe(m_user->CoinsCountReactive(), [this](const double& value) { OnCoinsChanged(value); });
    RebuildTransforms();
}

void CustomCoinsPanel::UnsubscribeAwaiters() {
    if (Engine::DI::SignalBus* bus = Signals()) {
        bus->Unsubscribe<CoinsAwaiter>(m_awaiterConnection);
        bus->Unsubscribe<CustomCoinsAwaiter>(m_customAwaiterConnection);
    }
    m_awaiterConnection.Disconnect();
    m_customAwaiterConnection.Disconnect();
}

void CustomCoinsPanel::HidePanel(bool hideInstance) {
    if (m_flyItemLogic) m_flyItemLogic->Stop();
    UnsubscribeAwaiters();
    m_lastAwaiter.reset();  // dropped with its callback: nobody is left to show the grant
    UiPanel::HidePanel(hideInstance);
}

void CustomCoinsPanel::OnCoinsAwait(const CoinsAwaiter& awaiter) {
    Await(std::make_shared<const CoinsAwaiter>(awaiter));
}

void CustomCoinsPanel::OnCoinsAwait(const CustomCoinsAwaiter& awaiter) {
    // Copied as the derived type, so the dynamic_cast in OnCoinsChanged can still find Position; a
    // plain CoinsAwaiter copy would lose it.
    Await(std::make_shared<const CustomCoinsAwaiter>(awaiter));
}

// Holds one announcement at a time. If a second arrives before the balance has changed, the first
// is finished without a flight by running its callback, so its announcer is not left waiting.
void CustomCoinsPanel::Await(std::shared_ptr<const CoinsAwaiter> awaiter) {
    if (auto previous = std::exchange(m_lastAwaiter, nullptr)) {
        Engine::Log::Warning(
            "Some awaiter not cleared - mean that you not call User.Coins change. Anim not started. Callback force "
            "cellade");
        if (previous->Callback) previous->Callback();
    }
    m_lastAwaiter = std::move(awaiter);
}

void CustomCoinsPanel::OnCoinsChanged(double value) {
    // Numbers this change so a running flight can tell it is out of date. If coins are flying for
    // 100 to 130 and an unannounced change shows 150, the remaining landings must not add to 150.
    const uint64_t change = ++m_balanceChanges;
    if (!m_lastAwaiter) {
        SetShowedCoins(value);
        return;
    }
    // Measured from the number on screen, not the previous balance. If a flight to 130 has reached
    // 110 when an announced change to 150 comes, the new flight carries 40 and covers what the old
    // one no longer adds.
    const double diff = value - ShowedCoins();
    // Taken out before any callback runs, so a callback that changes the balance again does not
    // meet the same announcement.
    auto awaiter = std::exchange(m_lastAwaiter, nullptr);
    // No rise means nothing to fly, but the callback still runs so the announcer can go on.
    if (diff <= 0.0) {
        SetShowedCoins(value);
        if (awaiter->Callback) awaiter->Callback();
        return;
    }
    if (!m_flyItemLogic) {
        Engine::Log::Error("{} has no fly logic; the coins are shown at once", Describe());
        SetShowedCoins(value);
        if (awaiter->Callback) awaiter->Callback();
        return;
    }
    const Engine::Transform* landing = m_targetTag ? m_targetTag.Get() : GetTransform();
    const Engine::Vector3 target = landing->Position();
    // With neither a custom position nor a live tag, the coins start at the landing point itself.
    Engine::Vector3 start = target;
    if (auto* custom = dynamic_cast<const CustomCoinsAwaiter*>(awaiter.get())) start = custom->Position;
    else if (awaiter->Tag) start = awaiter->Tag->Position();

    Engine::Ref<CustomCoinsPanel> self(this);
    auto callback = awaiter->Callback;
    m_flyItemLogic->StartFlyItem(
        Movra::UI::FlyItemData{diff, target, start, &m_coinPool},
        [self, change](double step) {
            // A newer change is on screen already; this flight's steps would overshoot it.
            if (self && self->m_balanceChanges == change) self->SetShowedCoins(self->ShowedCoins() + step);
        },
        [self, change, value, callback] {
            // Once the panel is gone the announcer's callback is skipped too. A flight that was
            // merely overtaken still runs it, only without touching the label.
            if (!self) return;
            // The summed steps miss the balance by rounding: the last landing shows it exactly.
            if (self->m_balanceChanges == change) self->SetShowedCoins(value);
            if (callback) callback();
        });
    RebuildTransforms();
}

}  // namespace UI::Panels
