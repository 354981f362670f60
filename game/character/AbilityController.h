#pragma once

#include <memory>
#include <string>

#include "engine/core/Connection.h"
#include "engine/core/Event.h"
#include "engine/di/Lifecycle.h"
#include "game/character/EAbilityType.h"
#include "game/meta/Shop/CategoryType.h"

namespace Engine::DI {
class Container;
}

namespace Game::Shop::Data {
class ShopConfig;
class ShopData;
}  // namespace Game::Shop::Data

namespace Game::Character {

// The special ability in force in the level scope; the hero follows its
// change event. Equipping another bonus look while an ability is in force
// brings the jetpack back with that look.
class AbilityController final : public Engine::DI::IInitializable, public Engine::DI::IDisposable {
public:
    explicit AbilityController(Engine::DI::Container& container);
    AbilityController(std::shared_ptr<Shop::Data::ShopConfig> shopConfig, std::shared_ptr<Shop::Data::ShopData> shopData);

    Engine::Event<EAbilityType> OnAbilityChanged;

    EAbilityType CurrentAbility() const { return currentAbility; }
    // Stores the type and raises OnAbilityChanged, also when it does not change.
    void SetAbility(EAbilityType type);

    void Initialize() override;
    void Dispose() override;

private:
    void OnSkinChanged(Shop::Data::CategoryType category, const std::string& itemId);

    std::shared_ptr<Shop::Data::ShopConfig> shopConfig;
    std::shared_ptr<Shop::Data::ShopData> shopData;
    EAbilityType currentAbility = EAbilityType::None;
    Engine::Connection m_skinChanged;
};

}  // namespace Game::Character
