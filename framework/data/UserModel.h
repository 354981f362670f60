/*
 * Defines the player's saved record and the timed bonus inside it. Describe lists the stored
 * members under string names for a visitor, while the timer stays out of that list. After the
 * members are filled in, AfterLoad must run so that the active flag and the timer follow the
 * loaded end time. Changing the bonus through SetBonusTime does the same refresh.
 */
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Reactive.h"
#include "framework/data/Items.h"
#include "framework/data/RecordCodec.h"

namespace Modules::Core::Modules::Scripts::Model::User {

using ItemPtr = std::shared_ptr<Item::IItem>;

// A timed bonus: +AddPercentes % until EndTime (100 ns ticks since 1 January
// of year 1, UTC).
struct BonusTime {
    // Holds only the part above 100, so 50 means one and a half times.
    float AddPercentes = 0.0f;
    // Zero lies at the start of year 1, so a default record counts as expired.
    int64_t EndTime = 0;

    template <typename S>
    static void Describe(S& s) {
        s.Member("AddPercentes", &BonusTime::AddPercentes);
        s.Member("EndTime", &BonusTime::EndTime);
    }
};

// Ticks of the instant `t`, counted like BonusTime::EndTime.
int64_t ToTicks(std::chrono::system_clock::time_point t);
// The reverse of ToTicks, at microsecond precision: the last tick digit is dropped, and instants
// beyond the clock's range are clamped.
std::chrono::system_clock::time_point FromTicks(int64_t ticks);

// The player's persisted profile.
class UserModel {
public:
    UserModel();
    // The timer callback keeps a pointer to this object, so the model must stay at one address.
    // Deleting the copies also leaves the class without implicit moves.
    UserModel(const UserModel&) = delete;
    UserModel& operator=(const UserModel&) = delete;

    int32_t CurrentLevelNumber = 1;
    Engine::ReactiveProperty<int32_t> CurrentLevelIndex{0};
    Engine::ReactiveProperty<int32_t> CurrentSubLevel{0};
    // Differs from the starting level index of 0, so the first attempt takes the new-level branch
    // and sets the count to 1.
    int32_t AttemptsLevel = -1;
    int32_t AttemptsCount = 0;
    // Being optional keeps a missing id distinct from an empty one.
    std::optional<std::string> Id;
    float PlayTime = 0.0f;
    bool FirstBonusTimeReceived = false;
    bool SoundEnabled = true;
    bool VibrationEnabled = true;

    // Const for callers, since the flag is derived from the end time. It is refreshed about once a
    // second while the timer runs, so it can trail GetIsBonusTimeActive, which asks the clock.
    const Engine::ReactiveProperty<bool>& IsBonusTimeActive() const { return m_isBonusTimeActive; }
    std::vector<ItemPtr>& Items() { return m_items; }
    const std::vector<ItemPtr>& Items() const { return m_items; }
    std::vector<ItemPtr>& EquippedItems() { return m_equippedItems; }
    const std::vector<ItemPtr>& EquippedItems() const { return m_equippedItems; }
    int32_t FailsCount() const { return m_failsCount; }
    const BonusTime& CurrentTimeBonus() const { return m_currentTimeBonus; }

    // Refreshes the bonus state and starts its timer when it runs.
    void AfterLoad();
    // The duration counts from now and replaces a running bonus; remaining time is not added.
    void SetBonusTime(float multiplierPercents, double durationSeconds);
    bool GetIsBonusTimeActive() const;
    // Zero once the bonus is over, never negative.
    std::chrono::nanoseconds GetBonusTimeLeft() const;
    float GetTotalBonusTime(float gameTime) const;
    float GetBonusTime(float gameTime) const;
    float GetBonusMultiplier() const;
    bool BonusTimerRunning() const { return m_bonusTimer.Active(); }

    // Clock used for the bonus (tests move it).
    static std::function<std::chrono::system_clock::time_point()>& Now();

    // The strings are the names handed to the visitor and are independent of the C++ identifiers,
    // so a member can be renamed without touching its string.
    template <typename S>
    static void Describe(S& s) {
        using Movra::Storage::Access;
        s.Member("CurrentTimeBonus", &UserModel::m_currentTimeBonus);
        // AfterLoad recomputes this flag from the end time, so a stale stored value does not last.
        s.Member("IsBonusTimeActive", &UserModel::m_isBonusTimeActive, Access::ReadOnly);
        s.Member("CurrentLevelNumber", &UserModel::CurrentLevelNumber);
        s.Member("CurrentLevelIndex", &UserModel::CurrentLevelIndex);
        s.Member("CurrentSubLevel", &UserModel::CurrentSubLevel);
        s.Member("AttemptsLevel", &UserModel::AttemptsLevel);
        s.Member("AttemptsCount", &UserModel::AttemptsCount);
        s.Member("Id", &UserModel::Id);
        s.Member("PlayTime", &UserModel::PlayTime);
        s.Member("FirstBonusTimeReceived", &UserModel::FirstBonusTimeReceived);
        s.Member("SoundEnabled", &UserModel::SoundEnabled);
        s.Member("VibrationEnabled", &UserModel::VibrationEnabled);
        s.Member("Items", &UserModel::m_items, Access::ReadOnly);
        s.Member("EquippedItems", &UserModel::m_equippedItems, Access::ReadOnly);
        s.Member("FailsCount", &UserModel::m_failsCount, Access::ReadOnly);
    }

private:
    void RefreshBonusState();

    BonusTime m_currentTimeBonus;
    Engine::ReactiveProperty<bool> m_isBonusTimeActive{false};
    std::vector<ItemPtr> m_items;
    // Holds shared pointers beside the owned list; User::UnequipItem erases from here only and
    // leaves ownership alone.
    std::vector<ItemPtr> m_equippedItems;
    int32_t m_failsCount = 0;
    // Declared last, so it is destroyed first, ahead of the flag and the bonus its callback uses.
    Engine::Subscription m_bonusTimer;  // not persisted
};

}  // namespace Modules::Core::Modules::Scripts::Model::User
