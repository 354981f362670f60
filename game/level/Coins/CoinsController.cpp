/*
 * Carries coin pick-ups to the level's counter. Initialize subscribes to the listed coins and
 * zeroes the count; a pick-up drops that coin's subscription, plays the haptic and adds its value,
 * and DeInitialize drops the subscriptions that are left.
 */
#include "game/level/Coins/CoinsController.h"

#include "engine/di/Container.h"
#include "engine/platform/Haptics.h"
#include "game/level/AuthoredList.h"
#include "game/level/Coins/LevelCoinsCounter.h"

namespace Movra::GameCore::Gameplay::Coins {

void CoinsController::Inject(Engine::DI::Container& container) {
    haptics = container.TryResolve<Engine::Platform::IHaptics>();
}

void CoinsController::Initialize() {
    for (auto& coin : coinItems)
        if (CoinItem* c = coin.Get()) {
            // Removed before it is added, so a second Initialize, or a coin listed twice, does not
            // make one pick-up count double.
            c->OnPickedUp.Remove(this, &CoinsController::Coin_OnPickedUp);
            c->OnPickedUp.Add(this, &CoinsController::Coin_OnPickedUp);
        }
    LevelCoinsCounter::Set(0);
}

void CoinsController::DeInitialize() {
    for (auto& coin : coinItems)
        if (CoinItem* c = coin.Get()) c->OnPickedUp.Remove(this, &CoinsController::Coin_OnPickedUp);
}

void CoinsController::OnDestroy() { DeInitialize(); }

void CoinsController::Coin_OnPickedUp(CoinItem* coin) {
    coin->OnPickedUp.Remove(this, &CoinsController::Coin_OnPickedUp);
    if (haptics) haptics->MediumImpact();
    // Adds the coin's own value, not one: a coin worth 5 on a count of 12 publishes 17.
    LevelCoinsCounter::Set(LevelCoinsCounter::CoinsCount + coin->CoinsCount());
}

void CoinsController::Validate() { Game::Level::FillFromChildren(*this, coinItems); }

void CoinsController::CheckAuthoring(std::vector<std::string>& problems) const {
    Game::Level::CheckAgainstChildren(*this, coinItems, "coinItems", problems);
}

}  // namespace Movra::GameCore::Gameplay::Coins
