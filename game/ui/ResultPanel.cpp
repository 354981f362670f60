/*
 * Pays out a won level: the panel adds the configured win reward to the coins collected in the
 * level, shows the sum when it opens and credits it to the player on the first claim. Inject
 * supplies the player, the config and the level exit, and Awake hooks up the claim button. The
 * shown text and the payment both come from Reward, which reads its inputs anew on each call.
 */
#include "game/ui/ResultPanel.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "framework/data/User.h"
#include "framework/gamecore/GameStateInterfaces.h"
#include "game/flow/CustomGameConfig.h"
#include "game/level/Coins/LevelCoinsCounter.h"

namespace Movra::ResultScreen::UI::Panels {

void ResultPanel::Inject(Engine::DI::Container& container) {
    UIPanel::Inject(container);
    // These three may stay null, so later uses check first; a claim without a player still returns
    // to the menu.
    m_user = container.TryResolve<::Modules::Core::Modules::Scripts::Model::User::User>();
    m_gameConfig = container.TryResolve<Movra::GameCore::Main::CustomGameConfig>();
    m_levelExit = container.TryResolve<Movra::GameCore::Gameplay::ILevelExit>();
}

void ResultPanel::Awake() {
    if (claimButton) claimButton->onClick.Add(this, &ResultPanel::OnClaim);
}

void ResultPanel::OnDestroy() {
    if (claimButton) claimButton->onClick.Remove(this, &ResultPanel::OnClaim);
    UIPanel::OnDestroy();
}

int64_t ResultPanel::Reward() const {
    // The two parts are clamped separately at the end: a reward of -50 with 7 coins pays 7, not
    // -43.
    const int64_t reward = m_gameConfig ? m_gameConfig->WinReward() : 0;
    const int64_t coins = Movra::GameCore::Gameplay::Coins::LevelCoinsCounter::CoinsCount;
    // A remote win reward below zero would take coins for a win.
    if (reward < 0) Engine::Log::Warning("The win reward {} is below zero; it pays nothing", reward);
    return std::max<int64_t>(reward, 0) + std::max<int64_t>(coins, 0);
}

void ResultPanel::ShowPanel(bool showInstance) {
    UIPanel::ShowPanel(showInstance);
    if (Engine::UI::Text* text = rewardText.Get()) text->text = fmt::format("+{}", Reward());
}

void ResultPanel::OnClaim() {
    // Paid once per win, however many taps reach the control.
    if (m_claimed) return;
    // Set before paying, so a second claim raised while saving or leaving the level already finds
    // it true.
    m_claimed = true;
    if (m_user) {
        m_user->SetCoinsCount(m_user->CoinsCount() + static_cast<double>(Reward()));
        (void)m_user->Save();
    }
    if (m_levelExit) m_levelExit->OnReturnToMenu();
}

}  // namespace Movra::ResultScreen::UI::Panels
