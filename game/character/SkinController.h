#pragma once

#include <memory>
#include <string>

#include "engine/core/Connection.h"
#include "engine/core/Event.h"
#include "engine/di/Lifecycle.h"
#include "engine/scene/Object.h"
#include "game/character/SkinView.h"
#include "game/meta/Shop/CategoryType.h"

namespace Engine {
class Transform;
namespace DI {
class Container;
}
}  // namespace Engine

namespace Modules::Core::Modules::Scripts::Model::GameData {
class GameDataModel;
}

namespace Game::Shop::Data {
class ShopConfig;
class ShopData;
}  // namespace Game::Shop::Data

namespace Game::Character {
class PlayerController;
}

namespace Game::Character::SkinModule {

// Owns the one hero of the level scope: the equipped character skin, made
// anew for every level start, revive and equip, at the level's start point.
// A skin that cannot be made (nothing equipped, an id the catalogue lacks, a
// path that does not load or build, no SkinView) is logged with its id and
// path and the hero in place stays. A replaced hero is cut off at once (no
// touch, physics step or delayed action reaches it) and destroyed at the end
// of the frame; Dispose() does the same to the last one.
class SkinController final : public Engine::DI::IInitializable, public Engine::DI::IDisposable {
public:
    explicit SkinController(Engine::DI::Container& container);

    Engine::Event<SkinView*> SkinChanged;

    SkinView* CurrentSkin() const { return currentSkin.Get(); }
    PlayerController* GetPlayerController() const;
    // The hero of the equipped character.
    void UpdateSkin();
    void Revive(const Engine::Transform* revivePoint);
    void ResetPlayerPosition();
    void SetToPoint(const Engine::Transform* point);

    void Initialize() override;
    void Dispose() override;

    // The shop's equip event; other categories are ignored.
    void OnSkinChanged(Shop::Data::CategoryType categoryType, const std::string& skinId);

private:
    void ChangeSkin(SkinView* skin);
    void ClearSkin();
    const Engine::Transform* StartPoint() const;

    Engine::Ref<SkinView> currentSkin;
    std::shared_ptr<Modules::Core::Modules::Scripts::Model::GameData::GameDataModel> gameDataModel;
    std::shared_ptr<Shop::Data::ShopData> shopData;
    std::shared_ptr<Shop::Data::ShopConfig> shopConfig;
    std::shared_ptr<SkinView::Factory> factory;
    Engine::Connection m_equip;
};

}  // namespace Game::Character::SkinModule
