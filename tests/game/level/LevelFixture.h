#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/platform/Haptics.h"
#include "framework/data/GameDataModel.h"
#include "framework/gamecore/StateManagerProxy.h"
#include "game/flow/CustomGameConfig.h"
#include "game/input/GameInputController.h"
#include "game/level/AbilityType.h"
#include "game/level/CustomLevelView.h"
#include "game/level/IPlayerController.h"
#include "game/level/ISkinController.h"
#include "game/level/LevelLayers.h"
#include "game/level/ReviveLogic/RevivePoint.h"
#include "game/level/ReviveLogic/RevivePointsController.h"
#include "game/level/TrampolineConfig.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace LevelTests {

using Engine::GameObject;
using Engine::Vector3;
using Game::Level::LevelLayers;
using Movra::GameCore::Gameplay::CustomLevelView;
using Movra::GameCore::Gameplay::IPlayerController;

// The hero as the level sees it: one real rigid ball on the hero's layer.
// Contact is counted over its contact callbacks; a push fails the level
// (while failing is on) and kicks the ball.
class StandInHero final : public Engine::Component, public IPlayerController {
public:
    std::shared_ptr<Movra::GameCore::Gameplay::ILevelResult> levelResult;
    std::vector<std::string>* log = nullptr;
    bool canFail = true;
    struct PushRecord {
        Vector3 force;
        Engine::ForceMode mode;
    };
    std::vector<PushRecord> pushes;
    std::vector<Vector3> trampolinePreparations;
    int stabilizations = 0;

    Engine::Rigidbody* Body() const { return GetGameObject()->GetComponent<Engine::Rigidbody>(); }

    void EnablePhysics(bool enable) override { Body()->SetIsKinematic(!enable); }
    bool IsCollision() const override { return m_contacts > 0; }
    Engine::Event<bool>& CollisionStateChanged() override { return m_collisionChanged; }
    void StabilizeAfterFinish() override {
        ++stabilizations;
        Say("StabilizeAfterFinish");
    }
    void PrepareTrampoline(const Vector3& startPosition) override {
        trampolinePreparations.push_back(startPosition);
        Say("PrepareTrampoline");
    }
    void Push(const Vector3& force, Engine::ForceMode mode) override {
        pushes.push_back({force, mode});
        Say("Push");
        if (canFail && levelResult) levelResult->OnLevelFail();
        Body()->AddForce(force, mode);
    }
    Vector3 HipsPosition() const override { return GetTransform()->Position(); }

    void OnCollisionEnter(const Engine::Collision&) override {
        if (++m_contacts == 1) m_collisionChanged.Invoke(true);
    }
    void OnCollisionExit(const Engine::Collision&) override {
        if (--m_contacts == 0) m_collisionChanged.Invoke(false);
    }

private:
    void Say(const std::string& what) {
        if (log) log->push_back("hero." + what);
    }
    int m_contacts = 0;
    Engine::Event<bool> m_collisionChanged;
};

// Spawns the stand-in hero at the shown level's start point (or a revive
// point), one at a time, as the skin controller does.
class StandInSkins final : public Movra::GameCore::Gameplay::ISkinController {
public:
    std::shared_ptr<::Modules::Core::Modules::Scripts::Model::GameData::GameDataModel> gameData;
    std::shared_ptr<Movra::GameCore::Gameplay::ILevelResult> levelResult;
    std::vector<std::string>* log = nullptr;
    Engine::Ref<StandInHero> hero;
    std::vector<Vector3> spawns;

    IPlayerController* GetPlayerController() override { return hero.Get(); }
    StandInHero* Hero() { return hero.Get(); }

    void UpdateSkin() override { Spawn(StartPose()); }
    void Revive(const Movra::GameCore::Gameplay::ReviveLogic::RevivePoint* point) override {
        Spawn(point ? point->Position() : StartPose());
    }

    Vector3 StartPose() const {
        auto* view = gameData ? dynamic_cast<CustomLevelView*>(gameData->CustomLevelView.Get()) : nullptr;
        return view && view->StartPlayerPoint() ? view->StartPlayerPoint()->GetTransform()->Position() : Vector3(0.0f);
    }

    void Spawn(const Vector3& at) {
        if (StandInHero* old = hero.Get()) Engine::World::Current()->DestroyImmediate(old->GetGameObject());
        GameObject* body = GameObject::Create("Hero");
        body->SetLayer(LevelLayers::Player);
        body->GetTransform()->SetPosition(at);
        body->AddComponent<Engine::SphereCollider>()->SetRadius(0.3f);
        body->AddComponent<Engine::Rigidbody>()->SetMass(1.0f);
        StandInHero* h = body->AddComponent<StandInHero>();
        h->levelResult = levelResult;
        h->log = log;
        hero = h;
        spawns.push_back(at);
    }
};

// Records what the level asks of the ability controller.
class RecordingAbilities final : public Movra::GameCore::Gameplay::IAbilityController {
public:
    std::vector<Movra::GameCore::Gameplay::EAbilityType> set;
    void SetAbility(Movra::GameCore::Gameplay::EAbilityType type) override { set.push_back(type); }
};

// A physics world on a 50 Hz clock, the level-scope services (the real state
// hub, touch controller, game data and configurations) and the stand-in
// skins. `Level()` builds a course in code along +Z: a ground platform from
// z -1 to 9 (top at y 0, 4 m wide), the start point at z 0, a finish trigger
// from z 7 to 9 (8 m wide, so a hero can cross it beside the platform) whose
// near edge is the finish point, the death zone 2 m below the top, and a
// revive points controller without triggers (a revive puts the hero at the start).
struct LevelFixture : TestSupport::PhysicsFixture {
    Engine::DI::Container container{"Level"};
    std::shared_ptr<Movra::GameCore::Gameplay::StateManagerProxy> hub =
        std::make_shared<Movra::GameCore::Gameplay::StateManagerProxy>();
    std::shared_ptr<::Modules::Core::Modules::Scripts::Model::GameData::GameDataModel> gameData =
        std::make_shared<::Modules::Core::Modules::Scripts::Model::GameData::GameDataModel>();
    std::shared_ptr<Game::Input::GameInputController> input = std::make_shared<Game::Input::GameInputController>();
    std::shared_ptr<Movra::GameCore::Main::CustomGameConfig> gameConfig =
        std::make_shared<Movra::GameCore::Main::CustomGameConfig>();
    std::shared_ptr<::Test::TrampolineConfig> trampolineConfig = std::make_shared<::Test::TrampolineConfig>();
    std::shared_ptr<StandInSkins> skins = std::make_shared<StandInSkins>();
    std::shared_ptr<RecordingAbilities> abilities = std::make_shared<RecordingAbilities>();
    std::shared_ptr<Engine::Platform::RumbleHaptics> haptics = std::make_shared<Engine::Platform::RumbleHaptics>(false);
    Engine::LogCapture logs;
    int completes = 0;
    int fails = 0;

    GameObject* root = nullptr;
    CustomLevelView* view = nullptr;
    GameObject* ground = nullptr;
    Movra::GameCore::Gameplay::ReviveLogic::RevivePointsController* revivePoints = nullptr;

    LevelFixture() {
        skins->gameData = gameData;
        skins->levelResult = hub;
        skins->log = &events;
        container.Bind<Movra::GameCore::Gameplay::ILevelResult>().FromInstance(
            std::static_pointer_cast<Movra::GameCore::Gameplay::ILevelResult>(hub));
        container.Bind<::Modules::Core::Modules::Scripts::Model::GameData::GameDataModel>().FromInstance(gameData);
        container.Bind<Game::Input::GameInputController>().FromInstance(input);
        container.Bind<Movra::GameCore::Main::CustomGameConfig>().FromInstance(gameConfig);
        container.Bind<::Test::TrampolineConfig>().FromInstance(trampolineConfig);
        container.Bind<Movra::GameCore::Gameplay::ISkinController>().FromInstance(
            std::static_pointer_cast<Movra::GameCore::Gameplay::ISkinController>(skins));
        container.Bind<Movra::GameCore::Gameplay::IAbilityController>().FromInstance(
            std::static_pointer_cast<Movra::GameCore::Gameplay::IAbilityController>(abilities));
        container.Bind<Engine::Platform::IHaptics>().FromInstance(
            std::static_pointer_cast<Engine::Platform::IHaptics>(haptics));
        container.Build(&loop);
        hub->OnLevelCompleteEvent().Add([this] {
            ++completes;
            events.push_back("complete");
        }).Release();
        hub->OnLevelFailEvent().Add([this] {
            ++fails;
            events.push_back("fail");
        }).Release();
    }

    static GameObject* Trigger(const std::string& name, GameObject* parent, const Vector3& center, const Vector3& size) {
        GameObject* go = GameObject::Create(name, parent);
        go->SetLayer(LevelLayers::LevelTrigger);
        go->GetTransform()->SetPosition(center);
        auto* box = go->AddComponent<Engine::BoxCollider>();
        box->SetSize(size);
        box->SetIsTrigger(true);
        return go;
    }

    // The course, not yet shown.
    void Level() {
        root = GameObject::Create("Level");
        view = root->AddComponent<CustomLevelView>();
        ground = Box("Ground", {0, -0.5f, 4}, {4, 1, 10}, 0.0f, root);
        GameObject* start = GameObject::Create("StartPoint", root);
        start->GetTransform()->SetPosition({0, 0.3f, 0});
        GameObject* finishPoint = GameObject::Create("FinishPoint", root);
        finishPoint->GetTransform()->SetPosition({0, 0.3f, 7});
        GameObject* finish = Trigger("Finish", root, {0, 1.5f, 8}, {8, 3, 2});
        GameObject* death = Trigger("DeathZone", root, {0, -3, 4}, {200, 2, 200});
        view->deathTrigger = death->AddComponent<Movra::GameCore::Gameplay::DeathTrigger>();
        view->finishTrigger = finish->AddComponent<Movra::GameCore::Gameplay::FinishTrigger>();
        view->startPlayerPoint = start;
        view->finishPoint = finishPoint;
        revivePoints = GameObject::Create("RevivePoints", root)
                           ->AddComponent<Movra::GameCore::Gameplay::ReviveLogic::RevivePointsController>();
        view->levelComponents = {revivePoints};
    }

    // Injects every component below the level and shows it.
    void Show() {
        for (auto* c : root->GetComponentsInChildren<Engine::Component>(true)) c->Inject(container);
        view->Initialize(nullptr);
    }

    StandInHero* Hero() { return skins->Hero(); }

    // Holds the hero still at `at` (gravity off) or lets it fall from there.
    void Place(const Vector3& at, bool hold) {
        Engine::Rigidbody* body = Hero()->Body();
        body->SetUseGravity(!hold);
        body->SetVelocity(Vector3(0.0f));
        Hero()->GetTransform()->SetPosition(at);
    }

    // Steps until `done` holds or `limit` steps have run; answers whether it held.
    template <typename Pred>
    bool StepUntil(Pred done, int limit = 200) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Steps(1);
        }
        return done();
    }

    std::vector<std::string> Infos() const { return logs.Messages(Engine::LogLevel::Info); }
};

}  // namespace LevelTests
