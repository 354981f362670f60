#include "framework/data/User.h"

#include <algorithm>
#include <limits>

namespace Modules::Core::Modules::Scripts::Model::User {

namespace {
// 1 January 1970 counted in 100 ns ticks since 1 January of year 1.
constexpr int64_t kUnixEpochTicks = 621355968000000000LL;
}  // namespace

int64_t ToTicks(std::chrono::system_clock::time_point t) {
    auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
    return kUnixEpochTicks + since / 100;
}

std::chrono::system_clock::time_point FromTicks(int64_t ticks) {
    // Microseconds keep every representable tick count in range; the clock's
    // own span is narrower, so clamp to it.
    using namespace std::chrono;
    const int64_t micros = ticks / 10 - kUnixEpochTicks / 10;
    const int64_t limit = duration_cast<microseconds>(system_clock::duration::max()).count() - 1;
    return system_clock::time_point(duration_cast<system_clock::duration>(microseconds(std::clamp(micros, -limit, limit))));
}

// ---- UserModel ------------------------------------------------------------------

UserModel::UserModel() = default;

std::function<std::chrono::system_clock::time_point()>& UserModel::Now() {
    static std::function<std::chrono::system_clock::time_point()> now = [] { return std::chrono::system_clock::now(); };
    return now;
}

bool UserModel::GetIsBonusTimeActive() const { return m_currentTimeBonus.EndTime > ToTicks(Now()()); }

void UserModel::RefreshBonusState() {
    m_isBonusTimeActive.SetValue(GetIsBonusTimeActive());
    if (!m_isBonusTimeActive.Value()) {
        m_bonusTimer.Dispose();
        return;
    }
    if (!m_bonusTimer.Active()) {
        m_bonusTimer = Engine::Timers::Every(1.0f, [this] {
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
    m_currentTimeBonus.AddPercentes = multiplierPercents - 100.0f;
    RefreshBonusState();
}

std::chrono::nanoseconds UserModel::GetBonusTimeLeft() const {
    if (!GetIsBonusTimeActive()) return std::chrono::nanoseconds(0);
    const int64_t leftTicks = m_currentTimeBonus.EndTime - ToTicks(Now()());  // positive while active
    constexpr int64_t kMaxTicks = std::numeric_limits<int64_t>::max() / 100;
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

// ---- User ---------------------------------------------------------------------------

// The coins item comes with the first assigned record, so a first run stores
// an empty inventory.
User::User() = default;

void User::OnPersistenceChanged() {
    m_coinsSubscriber.Dispose();
    auto coins = GetOrCreateItem<Item::Currency::CoinsCurrency>();
    m_coinsSubscriber = coins->ReactiveValue().Subscribe([this](const double& value) { m_coinsCountReactive.SetValue(value); });
    Data().AfterLoad();
}

double User::CoinsCount() const {
    auto coins = GetItem<Item::Currency::CoinsCurrency>();
    return coins ? coins->Value() : 0.0;
}

void User::SetCoinsCount(double value) {
    // The coins item always exists once a record is assigned.
    GetOrCreateItem<Item::Currency::CoinsCurrency>()->SetValue(value);
}

ItemPtr User::GetItem(const std::string& itemId) const {
    for (const auto& item : Data().Items())
        if (item && item->Id() == itemId) return item;
    return nullptr;
}

void User::AddItemRaw(ItemPtr addItem, bool autoEquip, bool autoUnequip) {
    if (!addItem) return;
    ItemPtr target = GetItem(addItem->Id());
    if (target) {
        target->SetValue(target->Value() + addItem->Value());
    } else {
        Data().Items().push_back(addItem);
        target = addItem;
    }
    if (autoEquip && target->IsEquipable()) EquipItem(target, autoUnequip);
}

void User::DecreaseItemRaw(const ItemPtr& addItem, const std::type_info& type) {
    if (!addItem) return;
    for (const auto& item : Data().Items()) {
        if (item && typeid(*item) == type && item->Id() == addItem->Id()) {
            item->SetValue(item->Value() - addItem->Value());
            return;
        }
    }
}

bool User::IsEquippedItem(const ItemPtr& item) const {
    if (!item) return false;
    const auto& equipped = Data().EquippedItems();
    return std::any_of(equipped.begin(), equipped.end(), [&](const ItemPtr& e) { return e && e->Id() == item->Id(); });
}

ItemPtr User::GetEquippedItem(const std::type_info& type) const {
    for (const auto& item : Data().EquippedItems())
        if (item && typeid(*item) == type) return item;
    return nullptr;
}

void User::EquipItem(const std::string& itemId, bool unequipSameType) {
    if (itemId.find_first_not_of(" \t\r\n") == std::string::npos) return;  // null, empty or blank
    EquipItem(GetItem(itemId), unequipSameType);
}

void User::EquipItem(const ItemPtr& item, bool unequipSameType) {
    if (!item) return;
    ItemPtr previous;
    if (unequipSameType) {
        previous = GetEquippedItem(typeid(*item));
        if (previous) UnequipItem(previous->Id());
    }
    Data().EquippedItems().push_back(item);
    EventItemEquiped.Invoke(item);
    if (previous) EventEquipedItemChanged.Invoke(previous, item);
}

void User::UnequipItem(const ItemPtr& item) {
    if (item) UnequipItem(item->Id());
}

void User::UnequipItem(const std::string& itemId) {
    auto& equipped = Data().EquippedItems();
    std::erase_if(equipped, [&](const ItemPtr& e) { return e && e->Id() == itemId; });
    if (!EventItemUnequiped.Empty()) EventItemUnequiped.Invoke(GetItem(itemId));
}

void User::IncAttemptsCount() {
    auto& data = Data();
    if (data.AttemptsLevel == data.CurrentLevelIndex.Value()) {
        data.AttemptsCount += 1;
    } else {
        data.AttemptsLevel = data.CurrentLevelIndex.Value();
        data.AttemptsCount = 1;
    }
    Save();
}

}  // namespace Modules::Core::Modules::Scripts::Model::User
