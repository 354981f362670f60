/*
 * Holds the ability in force and tells listeners when it is set. Between Initialize and Dispose it
 * also listens to the shop's skin changes, which go through SetAbility like any other change.
 */
#include "game/character/AbilityController.h"

#include "engine/di/Container.h"
#include "game/meta/Shop/ShopConfig.h"
#include "game/meta/Shop/ShopData.h"

namespace Game::Character {

AbilityController::AbilityController(Engine::DI::Container& container)
    : AbilityController(container.TryResolve<Shop::Data::ShopConfig>(), container.TryResolve<Shop::Data::ShopData>()) {}

AbilityController::AbilityController(std::shared_ptr<Shop::Data::ShopConfig> config,
                                     std::shared_ptr<Shop::Data::ShopData> data)
    : shopConfig(std::move(config)), shopData(std::move(data)) {}

void AbilityController::SetAbility(EAbilityType type) {
    currentAbility = type;
    // Raised after the store, so a listener that reads CurrentAbility already gets the new type.
    OnAbilityChanged.Invoke(type);
}

void AbilityController::Initialize() {
    if (shopData)
        m_skinChanged = shopData->OnSkinChanged.Add(
            [this](Shop::Data::CategoryType category, const std::string& itemId) { OnSkinChanged(category, itemId); });
}

void AbilityController::Dispose() { m_skinChanged.Disconnect(); }

void AbilityController::OnSkinChanged(Shop::Data::CategoryType category, const std::string&) {
    // With no ability in force a new bonus look starts nothing; otherwise whichever ability was in
    // force gives way to the jetpack.
    if (category != Shop::Data::CategoryType::Bonus || currentAbility == EAbilityType::None) return;
    SetAbility(EAbilityType::Jetpack);
}

}  // namespace Game::Character
