/*
 * Registers the command factories and the boot services in a container. The two installers meet in
 * WaitersController, which looks up the sequence factory and the auto-start flag when it is
 * constructed, so both bindings have to be in place before the eager services are created.
 */
#include "framework/boot/CoreLoadingInstaller.h"

#include "engine/di/Container.h"
#include "framework/boot/AppSubLoadersController.h"
#include "framework/boot/WaitersController.h"
#include "framework/commands/ActionCommand.h"
#include "framework/commands/MacroCommandsFactory.h"

namespace Movra::Modules::Core::Loading {

namespace Commands = Movra::Core::Commands;

void FrameworkCoreInstaller::InstallBindings(Engine::DI::Container& container) {
    container.Bind<Commands::ActionCommandFactory>().AsSingle();
    container.Bind<Commands::SequenceCommand::Factory>().AsSingle();
    container.Bind<Commands::ParallelCommand::Factory>().AsSingle();
    // The factories build on each other: this one takes the sequence and parallel factories bound
    // above, and MacroCommandsFactory below takes this one.
    container.Bind<Commands::CustomMacroCommandsFactory>()
        .FromMethod([](Engine::DI::Container& c) {
            return std::make_shared<Commands::CustomMacroCommandsFactory>(
                c.Resolve<Commands::SequenceCommand::Factory>(), c.Resolve<Commands::ParallelCommand::Factory>());
        })
        .AsSingle();
    container.Bind<Commands::MacroCommandsFactory>()
        .FromMethod([](Engine::DI::Container& c) {
            return std::make_shared<Commands::MacroCommandsFactory>(c.Resolve<Commands::CustomMacroCommandsFactory>());
        })
        .AsSingle();
}

// A null trace is replaced by a fresh one, so InstallBindings has an instance to bind either way.
CoreLoadingInstaller::CoreLoadingInstaller(std::shared_ptr<BootTrace> trace)
    : m_trace(trace ? std::move(trace) : std::make_shared<BootTrace>()) {}

void CoreLoadingInstaller::InstallBindings(Engine::DI::Container& container) {
    // With false here, WaitersController does not build its sequence in the constructor but on the
    // first GetWaitersLoader call.
    container.Bind<bool>().WithId("AutoStartWaiters").FromValue(false);
    container.Bind<IWaitersController>().To<WaitersController>().AsSingle().NonLazy();
    container.Bind<AppSubLoadersController>().AsSingle().NonLazy();
    container.Bind<BootTrace>().FromInstance(m_trace);
}

}  // namespace Movra::Modules::Core::Loading
