#include "framework/ui/CoinsAnnouncement.h"

#include "engine/di/SignalBus.h"
#include "framework/data/User.h"
#include "framework/ui/CoinsAwaiter.h"
#include "framework/ui/CustomCoinsPanel.h"
#include "framework/ui/UIManager.h"

namespace Movra::UI {

bool AnnounceCoins(UIManager& ui, Modules::Core::Modules::Scripts::Model::User::User& user, double amount,
                   Engine::Transform* origin, std::function<void()> onLanded) {
    const double before = user.CoinsCount();
    const bool rises = before + amount > before;
    bool announce = rises && ui.Signals() && ui.IsShow<::UI::Panels::CustomCoinsPanel>();
    if (announce) {
        CoinsAwaiter awaiter(amount, origin, onLanded);
        announce = ui.Signals()->Fire(awaiter);
    }
    user.SetCoinsCount(before + amount);
    user.Save();
    if (!announce && onLanded) onLanded();
    return announce;
}

}  // namespace Movra::UI
