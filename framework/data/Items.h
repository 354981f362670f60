#pragma once

#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Reactive.h"
#include "framework/data/RecordCodec.h"

namespace Modules::Core::Modules::Scripts::Model::Item {

// Something the player owns an amount of (coins, skins).
class IItem {
public:
    virtual ~IItem() = default;
    // Read-only for callers: they subscribe; the item sets it.
    virtual Engine::ReactiveProperty<double>& ReactiveValue() = 0;
    virtual const Engine::ReactiveProperty<double>& ReactiveValue() const = 0;
    virtual std::string Id() const = 0;
    virtual void SetId(std::string id) = 0;
    virtual double Value() const = 0;
    virtual void SetValue(double value) = 0;
    virtual bool IsEquipable() const = 0;
};

class Item : public IItem {
public:
    Engine::ReactiveProperty<double>& ReactiveValue() override { return m_reactiveValue; }
    const Engine::ReactiveProperty<double>& ReactiveValue() const override { return m_reactiveValue; }
    std::string Id() const override { return m_id.value_or(""); }
    void SetId(std::string id) override { m_id = std::move(id); }
    double Value() const override { return m_value; }
    // Stores the amount, then publishes it.
    void SetValue(double value) override {
        m_value = value;
        m_reactiveValue.SetValue(value);
    }

    // Members in stored order, after those of the subclass.
    template <typename S>
    static void DescribeItem(S& s) {
        s.Member("Id", &Item::m_id);
        // The reactive value mirrors Value; reading Value through its setter
        // sets both, so a record whose two disagree cannot split them.
        s.Member("ReactiveValue", &Item::m_reactiveValue, Movra::Storage::Access::WriteOnly);
        s.Property("Value", &Item::Value, &Item::SetValue);
    }

protected:
    Item() = default;
    std::optional<std::string> m_id;  // null: not written

private:
    double m_value = 0.0;
    Engine::ReactiveProperty<double> m_reactiveValue{0.0};
};

// How an item's 3D model sits inside the interface.
class IItemView {
public:
    virtual ~IItemView() = default;
    virtual float MultipleScale() const = 0;
    virtual bool NeedOverrideRotation() const = 0;
    virtual Engine::Vector3 OverrideRotation() const = 0;
};

namespace Currency {

class AbstractCurrency : public Item {
public:
    bool IsEquipable() const override { return m_isEquipable; }

    template <typename S>
    static void DescribeCurrency(S& s) {
        s.Member("IsEquipable", &AbstractCurrency::m_isEquipable);
        DescribeItem(s);
    }

protected:
    bool m_isEquipable = false;
};

// The game's coin balance.
class CoinsCurrency final : public AbstractCurrency {
public:
    CoinsCurrency() { m_id = "Coins"; }
    template <typename S>
    static void Describe(S& s) { DescribeCurrency(s); }
};

class CrystalsCurrency final : public AbstractCurrency {
public:
    template <typename S>
    static void Describe(S& s) { DescribeCurrency(s); }
};

}  // namespace Currency

// Makes the item classes known to the record decoder (idempotent).
void RegisterItemTypes();

}  // namespace Modules::Core::Modules::Scripts::Model::Item
