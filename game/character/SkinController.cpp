/*
 * Turns the equipped Character id into a live hero and swaps it for the one in place. UpdateSkin()
 * and the shop's equip event both end in OnSkinChanged(), which goes from id to catalogue item, to
 * template, to instance, and calls ChangeSkin() only once the new hero exists. A failure at an
 * earlier step therefore leaves the current hero untouched. Initialize() has to run before equips
 * in the shop have an effect here.
 */
#include "game/character/SkinController.h"

#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/scene/Assets.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "framework/data/GameDataModel.h"
#include "game/character/ILevelStartPoint.h"
#include "game/character/PlayerController.h"
#include "game/meta/Shop/ShopConfig.h"
#include "game/meta/Shop/ShopData.h"

namespace Game::Character::SkinModule {

using Shop::Data::CategoryType;

// Services are optional here: each one is tested for null where it is used, so a scope without a
// shop or game data still constructs.
SkinController::SkinController(Engine::DI::Container& container)
    : gameDataModel(container.TryResolve<Modules::Core::Modules::Scripts::Model::GameData::GameDataModel>()),
      shopData(container.TryResolve<Shop::Data::ShopData>()),
      shopConfig(container.TryResolve<Shop::Data::ShopConfig>()),
      factory(container.TryResolve<SkinView::Factory>()) {}

void SkinController::Initialize() {
    if (shopData)
        m_equip = shopData->OnSkinChanged.Add(
            [this](CategoryType category, const std::string& id) { OnSkinChanged(category, id); });
}

void SkinController::Dispose() {
    // The equip handler goes first, so that no later equip can make a hero after the last one is
    // cleared.
    m_equip.Disconnect();
    ClearSkin();
}

PlayerController* SkinController::GetPlayerController() const {
    SkinView* skin = currentSkin.Get();
    return skin ? skin->GetGameObject()->GetComponent<PlayerController>() : nullptr;
}

void SkinController::UpdateSkin() {
    const std::string id = shopData ? shopData->EquippedItem(CategoryType::Character) : std::string();
    if (id.empty()) {
        Engine::Log::Error("Cannot make the hero: no Character item is equipped; the hero stays");
        return;
    }
    OnSkinChanged(CategoryType::Character, id);
}

// The hero is first made at the level's start point and then moved, so SkinChanged handlers run
// before the move to the revive point. With a null point it stays where UpdateSkin() left it; if
// no new hero could be made, the old one is moved.
void SkinController::Revive(const Engine::Transform* revivePoint) {
    UpdateSkin();
    SetToPoint(revivePoint);
}

void SkinController::ResetPlayerPosition() {
    if (SkinView* skin = currentSkin.Get()) skin->GetTransform()->SetPosition(Engine::Vector3(0.0f));
}

void SkinController::SetToPoint(const Engine::Transform* point) {
    SkinView* skin = currentSkin.Get();
    if (skin && point) skin->SetPoint(*point);
}

// Null when there is no game data or the current level view offers no start point; SetToPoint()
// then leaves the hero where its template put it.
const Engine::Transform* SkinController::StartPoint() const {
    if (!gameDataModel) return nullptr;
    auto* level = dynamic_cast<const ILevelStartPoint*>(gameDataModel->CustomLevelView.Get());
    return level ? level->StartPlayerPoint() : nullptr;
}

void SkinController::OnSkinChanged(CategoryType categoryType, const std::string& skinId) {
    if (categoryType != CategoryType::Character) return;
    auto item = shopConfig ? shopConfig->GetItem(CategoryType::Character, skinId) : nullptr;
    if (!item) {
        Engine::Log::Error("Cannot make the hero '{}': the shop catalogue has no Character item of that id; the hero stays",
                           skinId);
        return;
    }
    const std::string& path = item->SkinData().skinPath;
    std::string error;
    Engine::Assets* assets = Engine::Assets::Current();
    std::shared_ptr<Engine::Asset> loaded = assets ? assets->LoadResource(path, error) : nullptr;
    // This reason is set after the load attempt because the log below prints one shared error text
    // for a missing assets folder, a failed load and a wrong asset type.
    if (!assets) error = "no assets folder is open";
    auto asset = std::dynamic_pointer_cast<Engine::TemplateAsset>(loaded);
    if (loaded && !asset) error = "it is not a template";
    if (!asset) {
        Engine::Log::Error("Cannot make the hero '{}' from '{}': {}; the hero stays", skinId, path, error);
        return;
    }
    SkinView* skin = factory ? factory->Create(*asset, error) : nullptr;
    if (!factory) error = "no skin factory is bound";
    if (!skin) {
        Engine::Log::Error("Cannot make the hero '{}' from '{}': {}; the hero stays", skinId, path, error);
        return;
    }
    ChangeSkin(skin);
}

void SkinController::ChangeSkin(SkinView* skin) {
    ClearSkin();
    currentSkin = skin;
    // Placement comes before the event, so handlers of SkinChanged find the hero already at the
    // start point.
    SetToPoint(StartPoint());
    SkinChanged.Invoke(skin);
}

void SkinController::ClearSkin() {
    SkinView* skin = currentSkin.Get();
    // The reference is emptied before the teardown, so anything that asks for the current skin
    // during Deactivate() or SetActive() gets null and not the hero on its way out.
    currentSkin = nullptr;
    if (!skin) return;
    Engine::GameObject* hero = skin->GetGameObject();
    if (PlayerController* player = hero->GetComponent<PlayerController>()) player->Deactivate();
    hero->SetActive(false);
    if (Engine::World* world = Engine::World::Current()) world->Destroy(hero);
}

}  // namespace Game::Character::SkinModule
