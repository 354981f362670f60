#pragma once

#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Reactive.h"
#include "engine/core/Routine.h"
#include "engine/core/RunReport.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "framework/boot/AppSubLoadersController.h"
#include "framework/boot/BootTrace.h"
#include "framework/boot/IWaitersController.h"
#include "framework/boot/LoadingLogoConfig.h"
#include "framework/boot/LoadingScreenController.h"
#include "framework/boot/SplashScreenController.h"

namespace Movra::Modules::Core::Loading {

// The boot sequence, a component of the boot scene (build index 0). On its
// first frame it becomes the one instance (a later one destroys its own
// object), keeps its object across scene loads and runs: the splash (when the
// publisher's loadings are used), the loading screen, the waiters one after
// another, the sub-loaders side by side, then brings up the game scene (build
// index 1), removes the boot scene and hides the loading screen. There are no
// time-outs: a waiter or sub-loader that never completes keeps the loading
// screen up. The loading screen, splash and camera are meant to sit under the
// CoreLoader's root object, so they survive the boot scene's unloading.
class CoreLoader final : public Engine::Component {
public:
    static constexpr int BootSceneIndex = 0;
    static constexpr int GameSceneIndex = 1;
    // An int bound under this id names the build index the boot brings up
    // instead of the game scene (a test rig, a showcase).
    static constexpr const char* GameSceneIndexId = "GameSceneIndex";

    std::string TypeName() const override { return "Movra.Modules.Core.Loading.CoreLoader"; }
    ~CoreLoader() override;

    Engine::Ref<SplashScreenController> m_splashScreenController;
    Engine::Ref<LoadingScreenController> m_loadingScreenController;
    Engine::Ref<Engine::GameObject> m_camera;  // the boot camera's object
    std::shared_ptr<LoadingLogoConfig> m_loadingLogoConfig;

    // The config's flag; false without a config.
    bool UseQuendixLoadings() const;
    void SetUseQuendixLoadings(bool value);

    // The one running instance, or null.
    static CoreLoader* Instance();
    // Raised once per run when the loading screen has been hidden at the end
    // of the boot (after the game scene came up and the boot scene went).
    static Engine::Event<>& OnBootCompleted();

    // Services: IWaitersController, AppSubLoadersController, BootTrace,
    // RunReport and the GameSceneIndexId int (all optional). The scene the
    // boot brings up is injected from the same container.
    void Inject(Engine::DI::Container& container) override;
    // For objects built without a container (tests).
    void SetServices(std::shared_ptr<IWaitersController> waiters, std::shared_ptr<AppSubLoadersController> subLoaders,
                     std::shared_ptr<BootTrace> trace);

    bool IsFinished() const { return m_finished; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    Engine::Routine LoadRoutine();
    Engine::Routine ApplicationLoad();
    Engine::Routine Completion();
    void SetLoadingTarget(float target);
    void HideLoading();
    void Phase(const char* name);

    std::shared_ptr<IWaitersController> m_waitersController;
    std::shared_ptr<AppSubLoadersController> m_appSubLoadersController;
    std::shared_ptr<BootTrace> m_trace;
    std::shared_ptr<Engine::RunReport> m_report;  // optional: phases, targets and completion go onto it
    Engine::Subscription m_progressSubscription;
    Engine::DI::Container* m_container = nullptr;  // the one that injected the loader
    int m_gameSceneIndex = GameSceneIndex;
    bool m_finished = false;
};

}  // namespace Movra::Modules::Core::Loading
