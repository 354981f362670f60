#include "framework/modules/ModulesAppSubLoader.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "framework/commands/ActionCommand.h"
#include "framework/modules/IModuleLoadingWaiter.h"
#include "framework/modules/ModulesController.h"
#include "framework/modules/PreloadAssetsCommand.h"

namespace Movra::Modules {

namespace Commands = Movra::Core::Commands;

ModulesAppSubLoader::ModulesAppSubLoader(Engine::DI::Container& container) : m_container(container) {}

ModulesAppSubLoader::~ModulesAppSubLoader() {
    if (m_routine) Engine::Routines().Stop(m_routine);
}

std::shared_ptr<Commands::AbstractCommand> ModulesAppSubLoader::GetLoader() {
    return std::make_shared<Commands::ActionCommand>([this](Commands::ActionCommand::Callback completion) {
        if (m_routine) Engine::Routines().Stop(m_routine);
        m_routine = Engine::Routines().Start(this, Load(std::move(completion)));
    });
}

Engine::Routine ModulesAppSubLoader::Load(std::function<void(bool)> completion) {
    // 1. Localisation: this build has one language and no localisation
    //    sources, so there is nothing to select.

    // 2. Frame pacing of the game.
    Engine::Time::vSync = false;
    Engine::Time::targetFrameRate = 60;

    // 3. The assets marked for preloading.
    m_progress.SetValue(0.45f);
    auto preload = std::make_shared<PreloadAssetsCommand>(m_container.TryResolve<Commands::AssetsProvider>());
    preload->Execute();
    while (!preload->IsCompleted()) co_await Engine::WaitFrame();

    // 4. The data models, then the modules loaded at start (the result is not examined).
    m_progress.SetValue(0.75f);
    auto controller = m_container.TryResolve<ModulesController>();
    if (!controller) {
        Engine::Log::Error("The modules sub-loader has no modules controller; no module loads");
    } else {
        auto loader = controller->GetModulesLoader(true);
        loader->Execute();
        while (!loader->IsCompleted()) co_await Engine::WaitFrame();

        // 5. Modules that hold the loading screen, in registration order.
        for (auto* waiter : controller->Container().GetModulesRealisation<IModuleLoadingWaiter>())
            while (waiter->NeedWaitLoadingScreen()) co_await Engine::WaitFrame();
    }

    // 6. The main module.
    m_progress.SetValue(0.95f);
    if (controller) {
        if (auto main = controller->MainModuleConfig()) (void)controller->TryShowModule(main->m_name);
    }

    // 7. The boot scene goes when a module brought scenes of the build list
    //    of its own (scenes made in code, such as a demo stage, do not count).
    co_await Engine::WaitFrame();
    if (Engine::SceneManager* scenes = Engine::SceneManager::Current()) {
        Engine::Scene* boot = scenes->GetSceneByBuildIndex(0);
        int buildScenes = 0;
        for (int i = 0; i < scenes->SceneCount(); ++i) buildScenes += scenes->GetSceneAt(i)->BuildIndex() >= 0 ? 1 : 0;
        if (boot && boot->IsLoaded() && buildScenes > 1) {
            Engine::AsyncOperation unload = scenes->UnloadSceneAsync(0);
            while (unload.IsValid() && !unload.IsDone()) co_await Engine::WaitFrame();
        }
    }

    // 8.
    co_await Engine::WaitFrame();
    m_progress.SetValue(1.0f);
    if (completion) completion(true);
}

}  // namespace Movra::Modules
