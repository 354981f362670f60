/*
 * Adds a reward to the user's coins, with arithmetic that stops at the 64-bit limits instead of
 * wrapping. PayMoney announces the flight before it changes the balance, and the end step is left
 * either to the counter or to PayMoney itself, depending on the announcement's answer.
 */
#include "framework/resultscreen/MoneyPayment.h"

#include <limits>

#include "engine/core/Log.h"
#include "framework/data/User.h"
#include "framework/resultscreen/ICoinsAwaiterAnnouncer.h"

namespace Movra::ResultScreen {

int64_t SaturatingMultiply(int64_t a, int64_t b) {
    int64_t out = 0;
    if (!__builtin_mul_overflow(a, b, &out)) return out;
    // On overflow the signs decide the limit: unlike signs give the minimum, like signs the
    // maximum.
    return ((a < 0) != (b < 0)) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
}

int64_t SaturatingAdd(int64_t a, int64_t b) {
    int64_t out = 0;
    if (!__builtin_add_overflow(a, b, &out)) return out;
    // A sum overflows only when both signs agree, so b alone tells the direction.
    return b < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
}

int64_t PayMoney(::Modules::Core::Modules::Scripts::Model::User::User& user, ICoinsAwaiterAnnouncer* counter,
                 int64_t amount, Engine::Transform* origin, std::function<void()> endStep) {
    if (amount < 0) {
        Engine::Log::Warning("Money profit {} is negative; paying 0", amount);
        amount = 0;
    }
    const bool counterShown = counter && counter->IsCounterShown();
    // Only a real grant flies: an unchanged balance would never tell the
    // counter to run the end step.
    const bool flies = amount > 0 && counterShown && counter->AnnounceCoins(amount, origin, endStep);
    user.SetCoinsCount(user.CoinsCount() + static_cast<double>(amount));
    (void)user.Save();
    if (!flies) {
        Engine::Log::Warning("SoftMoney must be filled! Or may be not need show MoneyProfitWidget");
        if (endStep) endStep();
    }
    return amount;
}

}  // namespace Movra::ResultScreen
