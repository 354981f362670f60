/*
 * Runs the profile's timed bonus and converts between clock time and 100 ns ticks. Setting a bonus
 * stores its end as an absolute tick count, so what remains is worked out from the clock and not
 * counted down. A refresh publishes the active flag and keeps a one-second timer while the bonus
 * runs. The time and multiplier getters check the clock themselves and do not depend on that
 * timer.
 */
#include "framework/data/UserModel.h"

#include <algorithm>
#include <limits>

namespace Modules::Core::Modules::Scripts::Model::User {

namespace {
// 1 January 1970 counted in 100 ns ticks since 1 January of year 1.
constexpr int64_t kUnixEpochTicks = 621355968000000000LL;
}  // namespace

int64_t ToTicks(std::chrono::system_clock::time_point t) {
    auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
    // One second after the Unix epoch is 1000000000 ns, which adds 10000000 ticks.
    return kUnixEpochTicks + since / 100;
}

std::chrono::system_clock::time_point FromTicks(int64_t ticks) {
    // Microseconds keep every representable tick count in range; the clock's
    // own span is narrower, so clamp to it.
    using namespace std::chrono;
    // Both terms are divided before subtracting, since subtracting the full epoch from a very
    // negative tick count would overflow.
    const int64_t micros = ticks / 10 - kUnixEpochTicks / 10;
    const int64_t limit = duration_cast<microseconds>(system_clock::duration::max()).count() - 1;
    return system_clock::time_point(duration_cast<system_clock::duration>(microseconds(std::clamp(micros, -limit, limit))));
}

UserModel::UserModel() = default;

// Returns a reference to one function-local static, so assigning to it changes the clock for every
// model.
std::function<std::chrono::system_clock::time_point()>& UserModel::Now() {
    static std::function<std::chrono::system_clock::time_point()> now = [] { return std::chrono::system_clock::now(); };
    return now;
}

// The comparison is strict: at the exact end tick the bonus is over.
bool UserModel::GetIsBonusTimeActive() const { return m_currentTimeBonus.EndTime > ToTicks(Now()()); }

void UserModel::RefreshBonusState() {
    m_isBonusTimeActive.SetValue(GetIsBonusTimeActive());
    if (!m_isBonusTimeActive.Value()) {
        m_bonusTimer.Dispose();
        return;
    }
    // A running timer is kept when a bonus is replaced, because each tick reads the current end
    // time.
    if (!m_bonusTimer.Active()) {
        m_bonusTimer = Engine::Timers::Every(1.0f, [this] {
            // The tick is what publishes the expiry, after which the timer stops itself.
            m_isBonusTimeActive.SetValue(GetIsBonusTimeActive());
            if (!m_isBonusTimeActive.Value()) m_bonusTimer.Dispose();
        }, Engine::TimeKind::Real);
    }
}

void UserModel::AfterLoad() { RefreshBonusState(); }

void UserModel::SetBonusTime(float multiplierPercents, double durationSeconds) {
    FirstBonusTimeReceived = true;
    auto end = Now()() + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                             std::chrono::duration<double>(durationSeconds));
    m_currentTimeBonus.EndTime = ToTicks(end);
    // The argument is the full percentage: 150 stores 50, which turns 10 of game time into 15 and
    // gives a multiplier of 1.5.
    m_currentTimeBonus.AddPercentes = multiplierPercents - 100.0f;
    RefreshBonusState();
}

std::chrono::nanoseconds UserModel::GetBonusTimeLeft() const {
    if (!GetIsBonusTimeActive()) return std::chrono::nanoseconds(0);
    const int64_t leftTicks = m_currentTimeBonus.EndTime - ToTicks(Now()());  // positive while active
    constexpr int64_t kMaxTicks = std::numeric_limits<int64_t>::max() / 100;
    // The cap keeps the multiplication by 100 within int64_t for very distant end times.
    return std::chrono::nanoseconds(std::min(leftTicks, kMaxTicks) * 100);
}

float UserModel::GetBonusTime(float gameTime) const {
    return GetIsBonusTimeActive() ? m_currentTimeBonus.AddPercentes * gameTime / 100.0f : 0.0f;
}

float UserModel::GetTotalBonusTime(float gameTime) const { return gameTime + GetBonusTime(gameTime); }

// Without a running bonus the multiplier is neutral.
float UserModel::GetBonusMultiplier() const {
    return GetIsBonusTimeActive() ? 1.0f + m_currentTimeBonus.AddPercentes / 100.0f : 1.0f;
}

}  // namespace Modules::Core::Modules::Scripts::Model::User
