/*
 * Builds a small world around the hero for tests: a ground, an application container with shop
 * data and in-memory settings, and a level container under it that holds the hero's installer. The
 * constructor wires these up, Spawn then updates the skin and switches the player's input on, and
 * Frames moves time on. Each container gets its bindings and installers before Build, and is
 * resolved from only after it.
 */
#include "tests/support/HeroScope.h"

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/scene/ConfigAsset.h"
#include "engine/scene/GameObject.h"
#include "framework/data/DataInstaller.h"
#include "framework/data/DataModel.h"
#include "framework/data/GameDataModel.h"
#include "game/character/HeroInstaller.h"
#include "game/character/PlayerController.h"
#include "game/character/SkinController.h"
#include "game/meta/Shop/ShopConfig.h"
#include "game/meta/Shop/ShopData.h"

namespace TestSupport {

// Members are initialised in the order the class declares them, and loop has to stay ahead of the
// rest because world and assets take it, and physics takes world.
HeroScope::HeroScope(const std::filesystem::path& assetsRoot, Options options)
    : loop(std::make_unique<Engine::SimulatedClock>(options.framesPerSecond)),
      world(loop),
      scene(world.CreateScene("Hero", 0)),
      physics(world),
      assets(assetsRoot, &loop),
      store(Engine::Platform::CreateMemorySettingsStore()),
      m_framesPerSecond(options.framesPerSecond) {
    // A global, so it reaches beyond this object; the physics step stays 0.02 s whatever
    // framesPerSecond is.
    Engine::Time::fixedDeltaTime = 0.02f;
    Engine::GameObject* ground = Engine::GameObject::Create("Ground");
    ground->GetTransform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<Engine::BoxCollider>()->SetSize({40, 1, 40});

    std::string error;
    auto shopConfig = assets.LoadNow<Game::Shop::Data::ShopConfig>(Engine::AssetKey{Engine::AssetKey::By::Address, "ShopConfig"}, error);
    auto heroInstaller = assets.LoadNow<Game::Character::HeroInstaller>(Engine::AssetKey{Engine::AssetKey::By::Address, "HeroInstaller"}, error);
    if (!shopConfig || !heroInstaller) {
        Engine::Log::Error("HeroScope: {}", error);
        // The containers, skins and shop stay null from here, which makes Spawn answer false and
        // Player null.
        return;
    }
    app = std::make_unique<Engine::DI::Container>("App");
    app->Installers().push_back(std::make_shared<Movra::Storage::DataInstaller>(store));
    app->Bind<Game::Shop::Data::ShopConfig>().FromInstance(shopConfig);
    Movra::Storage::DataModel<>::BindData<Game::Shop::Data::ShopData>(*app);
    app->Bind<Engine::Platform::IHaptics>().FromInstance(std::shared_ptr<Engine::Platform::IHaptics>(haptics));
    app->Build(&loop);
    shop = app->Resolve<Game::Shop::Data::ShopData>();
    // A record with no character equipped gets one before the level is built.
    if (shop->EquippedItem(Game::Shop::Data::CategoryType::Character).empty())
        shop->TryUnlockAndEquip(Game::Shop::Data::CategoryType::Character, "classic", false);

    level = app->CreateSubContainer("Level");
    if (options.levelResult) {
        levelResult = std::make_shared<CountingLevelResult>();
        level->Bind<Movra::GameCore::Gameplay::ILevelResult>().FromInstance(levelResult);
    }
    level->Installers().push_back(heroInstaller);
    level->Build(&loop);
    skins = level->Resolve<Game::Character::SkinModule::SkinController>();
    if (options.startPoint) {
        Engine::GameObject* point = Engine::GameObject::Create("Start");
        point->GetTransform()->SetPosition({0, 0, 2});
        start = point->AddComponent<TestStartPoint>();
        if (auto data = app->TryResolve<Modules::Core::Modules::Scripts::Model::GameData::GameDataModel>())
            data->CustomLevelView = start;
    }
}

HeroScope::~HeroScope() {
    // The level was made from app, so it goes first; skins and shop still hold their objects until
    // the members are destroyed.
    level.reset();
    app.reset();
}

bool HeroScope::Spawn() {
    if (!skins) return false;
    skins->UpdateSkin();
    Game::Character::PlayerController* player = Player();
    if (!player) return false;
    player->SetInputEnabled(true);
    return true;
}

Game::Character::PlayerController* HeroScope::Player() const { return skins ? skins->GetPlayerController() : nullptr; }

void HeroScope::Frames(int n) {
    for (int i = 0; i < n; ++i) loop.RunFrame();
}

}  // namespace TestSupport
