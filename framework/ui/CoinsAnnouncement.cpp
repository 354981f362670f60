/*
 * Announces a coin grant on the manager's signal bus and only then raises the balance, because the
 * counter matches its pending announcement with the next balance change.
 */
#include "framework/ui/CoinsAnnouncement.h"

#include "engine/di/SignalBus.h"
#include "framework/data/User.h"
#include "framework/ui/CoinsAwaiter.h"
#include "framework/ui/CustomCoinsPanel.h"
#include "framework/ui/UIManager.h"

namespace Movra::UI {

bool FireCoinsAwaiter(UIManager& ui, double amount, Engine::Transform* origin, std::function<void()> onLanded) {
    if (!ui.Signals()) return false;
    CoinsAwaiter awaiter(amount, origin, std::move(onLanded));
    return ui.Signals()->Fire(awaiter);
}

bool AnnounceCoins(UIManager& ui, Modules::Core::Modules::Scripts::Model::User::User& user, double amount,
                   Engine::Transform* origin, std::function<void()> onLanded) {
    const double before = user.CoinsCount();
    // Also false for an amount lost to double precision, such as 1 added to 1e17.
    const bool rises = before + amount > before;
    // onLanded is passed as a copy, since it is still needed below if the announcement fails.
    const bool announce =
        rises && ui.IsShow<::UI::Panels::CustomCoinsPanel>() && FireCoinsAwaiter(ui, amount, origin, onLanded);
    user.SetCoinsCount(before + amount);
    user.Save();
    if (!announce && onLanded) onLanded();
    return announce;
}

}  // namespace Movra::UI
