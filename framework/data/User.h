#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Reactive.h"
#include "engine/scene/Component.h"
#include "framework/data/DataModel.h"
#include "framework/data/Items.h"

namespace Modules::Core::Modules::Scripts::Model::User {

using ItemPtr = std::shared_ptr<Item::IItem>;

// A timed bonus: +AddPercentes % until EndTime (100 ns ticks since 1 January
// of year 1, UTC).
struct BonusTime {
    float AddPercentes = 0.0f;
    int64_t EndTime = 0;

    template <typename S>
    static void Describe(S& s) {
        s.Member("AddPercentes", &BonusTime::AddPercentes);
        s.Member("EndTime", &BonusTime::EndTime);
    }
};

// Ticks of the instant `t`, counted like BonusTime::EndTime.
int64_t ToTicks(std::chrono::system_clock::time_point t);
std::chrono::system_clock::time_point FromTicks(int64_t ticks);

// The player's persisted profile.
class UserModel {
public:
    UserModel();
    UserModel(const UserModel&) = delete;
    UserModel& operator=(const UserModel&) = delete;

    int32_t CurrentLevelNumber = 1;
    Engine::ReactiveProperty<int32_t> CurrentLevelIndex{0};
    Engine::ReactiveProperty<int32_t> CurrentSubLevel{0};
    int32_t AttemptsLevel = -1;
    int32_t AttemptsCount = 0;
    std::optional<std::string> Id;
    float PlayTime = 0.0f;
    bool FirstBonusTimeReceived = false;
    bool SoundEnabled = true;
    bool VibrationEnabled = true;

    const Engine::ReactiveProperty<bool>& IsBonusTimeActive() const { return m_isBonusTimeActive; }
    std::vector<ItemPtr>& Items() { return m_items; }
    const std::vector<ItemPtr>& Items() const { return m_items; }
    std::vector<ItemPtr>& EquippedItems() { return m_equippedItems; }
    const std::vector<ItemPtr>& EquippedItems() const { return m_equippedItems; }
    int32_t FailsCount() const { return m_failsCount; }
    const BonusTime& CurrentTimeBonus() const { return m_currentTimeBonus; }

    // Refreshes the bonus state and starts its timer when it runs.
    void AfterLoad();
    void SetBonusTime(float multiplierPercents, double durationSeconds);
    bool GetIsBonusTimeActive() const;
    std::chrono::nanoseconds GetBonusTimeLeft() const;
    float GetTotalBonusTime(float gameTime) const;
    float GetBonusTime(float gameTime) const;
    float GetBonusMultiplier() const;
    bool BonusTimerRunning() const { return m_bonusTimer.Active(); }

    // Clock used for the bonus (tests move it).
    static std::function<std::chrono::system_clock::time_point()>& Now();

    template <typename S>
    static void Describe(S& s) {
        using Movra::Storage::Access;
        s.Member("CurrentTimeBonus", &UserModel::m_currentTimeBonus);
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
    std::vector<ItemPtr> m_equippedItems;
    int32_t m_failsCount = 0;
    Engine::Subscription m_bonusTimer;  // not persisted
};

// The data model of the profile.
class User final : public Movra::Storage::DataModel<UserModel> {
public:
    User();

    Engine::Event<ItemPtr> EventItemEquiped;
    Engine::Event<ItemPtr> EventItemUnequiped;
    Engine::Event<ItemPtr, ItemPtr> EventEquipedItemChanged;  // (previous, new)

    double CoinsCount() const;
    void SetCoinsCount(double value);
    // Mirrors the coins item; the same object for the whole run.
    Engine::ReactiveProperty<double>& CoinsCountReactive() { return m_coinsCountReactive; }
    const Engine::ReactiveProperty<double>& CoinsCountReactive() const { return m_coinsCountReactive; }

    ItemPtr GetItem(const std::string& itemId) const;
    template <typename T>
    std::shared_ptr<T> GetItem() const {
        for (const auto& item : Data().Items())
            if (item && typeid(*item) == typeid(T)) return std::static_pointer_cast<T>(item);
        return nullptr;
    }
    template <typename T>
    std::vector<std::shared_ptr<T>> GetItems() const {
        std::vector<std::shared_ptr<T>> out;
        for (const auto& item : Data().Items())
            if (item && typeid(*item) == typeid(T)) out.push_back(std::static_pointer_cast<T>(item));
        return out;
    }
    template <typename T>
    std::shared_ptr<T> GetOrCreateItem() {
        if (auto existing = GetItem<T>()) return existing;
        auto made = std::make_shared<T>();
        made->SetValue(0.0);
        AddItem<T>(made, true, true);
        return made;
    }
    // Adds the amount to the owned item with the same id (of any class), or
    // adds the item itself; then equips it when asked and equipable.
    template <typename T>
    void AddItem(std::shared_ptr<T> addItem, bool autoEquip, bool autoUnequip) {
        AddItemRaw(std::move(addItem), autoEquip, autoUnequip);
    }
    // Takes the amount from the owned item of exactly class T with the same id.
    template <typename T>
    void DecreaseItem(const std::shared_ptr<T>& addItem) {
        DecreaseItemRaw(addItem, typeid(T));
    }

    bool IsEquippedItem(const ItemPtr& item) const;
    ItemPtr GetEquippedItem(const std::type_info& type) const;
    void EquipItem(const std::string& itemId, bool unequipSameType);
    void EquipItem(const ItemPtr& item, bool unequipSameType);
    void UnequipItem(const ItemPtr& item);
    void UnequipItem(const std::string& itemId);
    // Counts an attempt at the current level and saves the profile.
    void IncAttemptsCount();

protected:
    void OnPersistenceChanged() override;

private:
    void AddItemRaw(ItemPtr addItem, bool autoEquip, bool autoUnequip);
    void DecreaseItemRaw(const ItemPtr& addItem, const std::type_info& type);

    Engine::ReactiveProperty<double> m_coinsCountReactive{0.0};
    Engine::Subscription m_coinsSubscriber;
};

}  // namespace Modules::Core::Modules::Scripts::Model::User

namespace PlayerData {

struct AdditionalUserDataModel {
    int32_t UserWinCount = 0;
    template <typename S>
    static void Describe(S& s) {
        s.Member("UserWinCount", &AdditionalUserDataModel::UserWinCount);
    }
};

// The win counter.
class AdditionalUserData final : public Movra::Storage::DataModel<AdditionalUserDataModel> {};

}  // namespace PlayerData

namespace Modules::Core::Modules::Scripts::Model::GameData {

struct GameData {
    template <typename S>
    static void Describe(S&) {}
};

// Shared game data; only an empty object reaches the store. The level view
// now shown is held by the game layer (it is not part of the record).
class GameDataModel final : public Movra::Storage::DataModel<GameData>, public Movra::Storage::IAutoBindDataModel {
public:
    // The level view currently initialised; reads null once it is destroyed.
    Engine::Ref<Engine::Component> CustomLevelView;
};

}  // namespace Modules::Core::Modules::Scripts::Model::GameData
