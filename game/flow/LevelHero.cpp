/*
 * Gives level code a hero to drive without tying it to the skin that currently owns one.
 * GetPlayerController puts a LevelHero beside the PlayerController the first time a skin root is
 * asked for and returns that same component afterwards. The LevelHero passes calls on only while
 * its hero reference still resolves. UpdateSkin and Revive choose the pose, from the shown level
 * or a revive point, and leave the work to the skins' controller.
 */
#include "game/flow/LevelHero.h"

#include "engine/di/Container.h"
#include "engine/di/InstallerRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/level/LevelLayers.h"
#include "game/character/PlayerController.h"
#include "game/character/SkinController.h"
#include "game/level/ReviveLogic/RevivePoint.h"
#include "game/level/CustomLevelView.h"
#include "framework/boot/CoreLoader.h"
#include "framework/data/GameDataModel.h"

namespace Game::Flow {

void LevelHero::Attach(Character::PlayerController& hero) {
    m_hero = &hero;
    // The hero's contact signal is raised again through this component's own event, so level
    // listeners subscribe here and need not know the PlayerController.
    m_collision = hero.SubscribeOnCollision([this](bool touching) { m_collisionChanged.Invoke(touching); });
}

void LevelHero::EnablePhysics(bool enable) {
    if (auto* hero = m_hero.Get()) hero->EnablePhysics(enable);
}

bool LevelHero::IsCollision() const {
    auto* hero = m_hero.Get();
    return hero && hero->IsCollision();
}

void LevelHero::StabilizeAfterFinish() {
    if (auto* hero = m_hero.Get()) hero->StabilizeAfterFinish();
}

void LevelHero::PrepareTrampoline(const Engine::Vector3& startPosition) {
    if (auto* hero = m_hero.Get()) hero->PrepareTrampoline(startPosition);
}

void LevelHero::Push(const Engine::Vector3& pushForce, Engine::ForceMode forceMode) {
    if (auto* hero = m_hero.Get()) hero->Push(pushForce, forceMode);
}

Engine::Vector3 LevelHero::HipsPosition() const {
    auto* hero = m_hero.Get();
    // Without a hero the position of this component's own object stands in, so the caller still
    // gets a point.
    return hero ? hero->HipsPosition() : GetTransform()->Position();
}

LevelSkins::LevelSkins(Engine::DI::Container& container)
    : m_skins(container.TryResolve<Character::SkinModule::SkinController>()),
      m_gameData(container.TryResolve<::Modules::Core::Modules::Scripts::Model::GameData::GameDataModel>()) {
    // The boot brings up another scene than the game's (--scene): that scene
    // has the world to itself. The level the menu shows meanwhile gets no
    // hero, and the skins' controller here no longer answers equips.
    if (m_skins && container.TryResolve<int>(::Movra::Modules::Core::Loading::CoreLoader::GameSceneIndexId)) {
        // Disposed before the pointer is dropped. From then on the methods see a null m_skins:
        // GetPlayerController returns null, and UpdateSkin and Revive do nothing.
        m_skins->Dispose();
        m_skins.reset();
    }
}

namespace {

// The level's triggers meet only the hero's layer.
void PutOnPlayerLayer(Engine::Transform& t) {
    t.GetGameObject()->SetLayer(Game::Level::LevelLayers::Player);
    // The layer is set object by object, so the walk has to reach the nested objects too; anything
    // added below the root later is not covered.
    for (int i = 0; i < t.ChildCount(); ++i) PutOnPlayerLayer(*t.GetChild(i));
}

}  // namespace

Movra::GameCore::Gameplay::IPlayerController* LevelSkins::GetPlayerController() {
    Character::PlayerController* hero = m_skins ? m_skins->GetPlayerController() : nullptr;
    if (!hero) return nullptr;
    Engine::GameObject* root = hero->GetGameObject();
    LevelHero* level = root->GetComponent<LevelHero>();
    // The component's presence marks a root that is already set up, so repeated calls neither
    // attach twice nor walk the tree again. A new root has none and is prepared on its first
    // request.
    if (!level) {
        level = root->AddComponent<LevelHero>();
        level->Attach(*hero);
        PutOnPlayerLayer(*root->GetTransform());
    }
    return level;
}

const Engine::Transform* LevelSkins::StartPoint() const {
    // The data model holds the level as a plain component, so the cast also yields null when
    // something other than a CustomLevelView is stored there. Null from here means there is no
    // start point.
    auto* view = m_gameData ? dynamic_cast<Movra::GameCore::Gameplay::CustomLevelView*>(m_gameData->CustomLevelView.Get())
                            : nullptr;
    return view && view->StartPlayerPoint() ? view->StartPlayerPoint()->GetTransform() : nullptr;
}

void LevelSkins::UpdateSkin() {
    if (!m_skins) return;
    m_skins->UpdateSkin();
    // Placed after the update, so the pose goes to the new hero. CustomLevelView registers itself
    // in the data model before it calls this, which is how StartPoint finds the new level.
    m_skins->SetToPoint(StartPoint());
}

void LevelSkins::Revive(const Movra::GameCore::Gameplay::ReviveLogic::RevivePoint* point) {
    if (m_skins) m_skins->Revive(point ? point->GetTransform() : StartPoint());
}

void LevelHeroInstaller::InstallBindings(Engine::DI::Container& container) {
    container.BindInterfacesAndSelfTo<LevelSkins, Movra::GameCore::Gameplay::ISkinController>().AsSingle();
}

// The game core's context names it.
RAGFLIP_INSTALLER(LevelHeroInstaller, "Game.Installers.LevelHeroInstaller");

}  // namespace Game::Flow
