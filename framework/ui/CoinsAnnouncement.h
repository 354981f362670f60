#pragma once

#include <functional>

namespace Engine {
class Transform;
}
namespace Modules::Core::Modules::Scripts::Model::User {
class User;
}

namespace Movra::UI {

class UIManager;

// Tells the counters that `amount` coins fly from `origin` (a CoinsAwaiter on
// the manager's signal bus); `onLanded` runs when the last one lands. Answers
// whether a counter took them.
bool FireCoinsAwaiter(UIManager& ui, double amount, Engine::Transform* origin, std::function<void()> onLanded);

// Grants `amount` coins the way the menu counter can show it: when the counter
// is shown and the balance will rise, the grant is announced first (a
// CoinsAwaiter from `origin`), then the balance is raised and the profile
// saved; `onLanded` runs when the last coin lands. With no counter shown, or a
// balance that would not rise (0 would never reach the counter and would be
// left pending), the balance changes at once and `onLanded` runs at once.
// Answers whether the grant was announced.
bool AnnounceCoins(UIManager& ui, Modules::Core::Modules::Scripts::Model::User::User& user, double amount,
                   Engine::Transform* origin, std::function<void()> onLanded);

}  // namespace Movra::UI
