/*
 * Puts the hero's services and settings into a level's dependency container. The settings assets
 * come from this installer's own fields, while the controllers, the skin factory and the haptic
 * queue are described here and built by the container. Each of those is a single shared instance.
 */
#include "game/character/HeroInstaller.h"

#include "engine/di/Container.h"
#include "engine/platform/Haptics.h"
#include "engine/scene/Fields.h"
#include "game/character/AbilityController.h"
#include "game/character/FlipSettings.h"
#include "game/character/FlipSettingsController.h"
#include "game/character/FlipSettingsDecorator.h"
#include "game/character/PlayerSettings.h"
#include "game/character/SkinController.h"
#include "game/character/SkinFactory.h"
#include "game/effects/ImmediateHapticQueue.h"
#include "game/input/GameInputController.h"

namespace Game::Character {

RAGFLIP_CONFIG(HeroInstaller, "Game.Character.HeroInstaller")
    .Field("playerSettings", &HeroInstaller::playerSettings)
    .Field("flipSettings", &HeroInstaller::flipSettings)
    .Field("jetpackSettingsDecorator", &HeroInstaller::jetpackSettingsDecorator)
    .Field("trampolineSettingsDecorator", &HeroInstaller::trampolineSettingsDecorator);

void HeroInstaller::InstallBindings(Engine::DI::Container& container) {
    using namespace Engine::DI;
    // An unassigned asset is left unbound rather than bound as null, so TryResolve in the users
    // finds nothing and their own defaults apply.
    if (playerSettings) container.Bind<PlayerSettings>().FromInstance(playerSettings);
    if (flipSettings) container.Bind<FlipSettings>().FromInstance(flipSettings);
    if (jetpackSettingsDecorator) container.Bind<JetpackSettingsDecorator>().FromInstance(jetpackSettingsDecorator);
    if (trampolineSettingsDecorator)
        container.Bind<TrampolineSettingsDecorator>().FromInstance(trampolineSettingsDecorator);
    // The factory method calls Inject itself, so the three settings pointers are filled before
    // anyone receives the controller.
    container.Bind<FlipSettingsController>()
        .FromMethod([](Container& c) {
            auto controller = std::make_shared<FlipSettingsController>();
            controller->Inject(c);
            return controller;
        })
        .AsSingle();
    // Bound under its interfaces as well as its own type; this is the one binding here with
    // ITickable, for work that repeats.
    container.BindInterfacesAndSelfTo<Input::GameInputController, IInitializable, ITickable>().AsSingle();
    container.BindInterfacesAndSelfTo<AbilityController, IInitializable, IDisposable>().AsSingle();
    // The factory keeps to the container it is resolved from, passed in as its argument.
    container.Bind<SkinModule::SkinView::Factory>()
        .FromMethod([](Container& c) { return std::make_shared<SkinModule::SkinFactory>(c); })
        .AsSingle();
    // NonLazy because the skin controller has to exist even if nothing asks for it.
    container.BindInterfacesAndSelfTo<SkinModule::SkinController, IInitializable, IDisposable>().AsSingle().NonLazy();
    // One impulse at a time on the app's haptics service, until the paced queue comes.
    if (!container.HasBinding<Effects::IHapticQueue>())
        container.Bind<Effects::IHapticQueue>()
            .FromMethod([](Container& c) {
                // The haptics service is optional, hence TryResolve. The check above sees only
                // bindings made before this installer runs, so a replacement queue must be bound
                // earlier.
                return std::make_shared<Effects::ImmediateHapticQueue>(c.TryResolve<Engine::Platform::IHaptics>());
            })
            .AsSingle();
}

}  // namespace Game::Character
