/*
 * Loads the hero template into a small world with a ground and a simulated 50 Hz clock, then looks
 * up the components tests work with. No containers or shop are involved. If the template fails to
 * load or build, the constructor logs it and returns before it assigns the hero and its component
 * pointers, so a test has to check hero first.
 */
#include "tests/support/HeroWorld.h"

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "game/character/ActiveRagdoll.h"
#include "game/character/AnimationModule.h"
#include "game/character/CollisionCheckManager.h"
#include "game/character/FlipController.h"
#include "game/character/PhysicsModule.h"

namespace TestSupport {

HeroWorld::HeroWorld(const std::filesystem::path& assetsRoot)
    : loop(std::make_unique<Engine::SimulatedClock>(50.0)),
      world(loop),
      scene(world.CreateScene("Hero", 0)),
      physics(world),
      assets(assetsRoot, &loop) {
    Engine::Time::fixedDeltaTime = 0.02f;
    Engine::GameObject* ground = Engine::GameObject::Create("Ground");
    ground->GetTransform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<Engine::BoxCollider>()->SetSize({40, 1, 40});

    auto handle = assets.LoadByName<Engine::TemplateAsset>("Hero");
    // The load may need frames to finish; the wait is capped at 100 of them, 2 simulated seconds,
    // so a stuck load cannot hang the test.
    for (int i = 0; i < 100 && !handle.IsDone(); ++i) loop.RunFrame();
    if (!handle.Succeeded()) {
        Engine::Log::Error("HeroWorld: the hero template did not load: {}", handle.Error());
        return;
    }
    Engine::InstantiateOptions options;
    options.assets = &assets;
    Engine::InstantiateResult result = Engine::TryInstantiate(*handle.Result(), options);
    if (!result) {
        // front() on an empty list is undefined, hence the check.
        Engine::Log::Error("HeroWorld: the hero did not build: {}", result.errors.empty() ? "" : result.errors.front());
        return;
    }
    hero = result.Root();
    rig = hero->GetComponent<ActiveRagdoll::ActiveRagdoll>();
    animation = hero->GetComponent<ActiveRagdoll::AnimationModule>();
    balance = hero->GetComponent<ActiveRagdoll::PhysicsModule>();
    flip = hero->GetComponent<Game::Character::FlipController>();
    checks = hero->GetComponent<Game::Character::CollisionCheckManager>();
    checks->SetIsActive(true);
}

HeroWorld::~HeroWorld() = default;

void HeroWorld::Frames(int n) {
    for (int i = 0; i < n; ++i) loop.RunFrame();
}

}  // namespace TestSupport
