#pragma once

#include <cstdint>
#include <functional>


namespace Engine {
class Transform;
}
namespace Modules::Core::Modules::Scripts::Model::User {
class User;
}

namespace Movra::ResultScreen {

class ICoinsAwaiterAnnouncer;

// Books `amount` coins on the user and saves, and lets them fly to the coin
// counter when it is on screen; `endStep` runs after the flight, or at once
// (with a warning) when nothing flies. A negative amount pays 0 with a warning.
// Answers the amount booked.
int64_t PayMoney(::Modules::Core::Modules::Scripts::Model::User::User& user, ICoinsAwaiterAnnouncer* counter,
                 int64_t amount, Engine::Transform* origin, std::function<void()> endStep);

// a × b, saturated at the 64-bit limits (rewards come from remote values).
int64_t SaturatingMultiply(int64_t a, int64_t b);
int64_t SaturatingAdd(int64_t a, int64_t b);

}  // namespace Movra::ResultScreen
