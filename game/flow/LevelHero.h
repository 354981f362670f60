#pragma once

#include <memory>
#include <string>

#include "engine/core/Connection.h"
#include "engine/di/Installer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "game/level/IPlayerController.h"
#include "game/level/ISkinController.h"

namespace Engine {
class Transform;
}
namespace Engine::DI {
class Container;
}
namespace Modules::Core::Modules::Scripts::Model::GameData {
class GameDataModel;
}
namespace Game::Character {
class PlayerController;
namespace SkinModule {
class SkinController;
}
}  // namespace Game::Character

namespace Game::Flow {

// The hero as the level's pieces see it: beside the hero's PlayerController
// on the skin's root (so a touching body finds it in its parents), passing
// each call on to it.
class LevelHero final : public Engine::Component, public Movra::GameCore::Gameplay::IPlayerController {
public:
    std::string TypeName() const override { return "Game.Flow.LevelHero"; }

    void Attach(Character::PlayerController& hero);

    void EnablePhysics(bool enable) override;
    bool IsCollision() const override;
    Engine::Event<bool>& CollisionStateChanged() override { return m_collisionChanged; }
    void StabilizeAfterFinish() override;
    void PrepareTrampoline(const Engine::Vector3& startPosition) override;
    void Push(const Engine::Vector3& pushForce, Engine::ForceMode forceMode) override;
    Engine::Vector3 HipsPosition() const override;

private:
    Engine::Ref<Character::PlayerController> m_hero;
    Engine::Event<bool> m_collisionChanged;
    Engine::Connection m_collision;
};

// The level's hero owner over the skins' controller: the current skin's hero
// with its LevelHero, a new hero at the shown level's start point, a revive
// at the point's pose (at the start point without one).
class LevelSkins final : public Movra::GameCore::Gameplay::ISkinController {
public:
    explicit LevelSkins(Engine::DI::Container& container);

    Movra::GameCore::Gameplay::IPlayerController* GetPlayerController() override;
    void UpdateSkin() override;
    void Revive(const Movra::GameCore::Gameplay::ReviveLogic::RevivePoint* point) override;

private:
    const Engine::Transform* StartPoint() const;

    std::shared_ptr<Character::SkinModule::SkinController> m_skins;
    std::shared_ptr<::Modules::Core::Modules::Scripts::Model::GameData::GameDataModel> m_gameData;
};

// Binds LevelSkins as the level's ISkinController, in the scope that holds
// the hero's installer; named "Game.Installers.LevelHeroInstaller".
class LevelHeroInstaller final : public Engine::DI::Installer {
public:
    void InstallBindings(Engine::DI::Container& container) override;
};

}  // namespace Game::Flow
