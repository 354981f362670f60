/*
 * Drives the boot from splash to game scene as a chain of routines: LoadRoutine shows the screens,
 * ApplicationLoad runs the waiters and then the sub-loaders, and Completion swaps the boot scene
 * for the game scene and ends in HideLoading. Services arrive through Inject or SetServices and
 * must be there before Start, which reports missing controllers and launches the chain. Phases and
 * loading targets go to the trace and the report along the way. One instance at a time holds
 * g_instance, and it survives the unloading of the boot scene.
 */
#include "framework/boot/CoreLoader.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/RunReport.h"
#include "engine/di/Container.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"

namespace Movra::Modules::Core::Loading {

// Registered here, beside its only reader, so linking the loader links it.
RAGFLIP_CONFIG(LoadingLogoConfig, "Movra.Modules.Core.Loading.LoadingLogoConfig")
    .Field("m_useQuendixLoadings", &LoadingLogoConfig::m_useQuendixLoadings);

RAGFLIP_COMPONENT(CoreLoader, "Movra.Modules.Core.Loading.CoreLoader")
    .Field("m_splashScreenController", &CoreLoader::m_splashScreenController)
    .Field("m_loadingScreenController", &CoreLoader::m_loadingScreenController)
    .Field("m_camera", &CoreLoader::m_camera)
    .Field("m_loadingLogoConfig", &CoreLoader::m_loadingLogoConfig);

namespace {

Engine::Ref<CoreLoader> g_instance;

// Answers false when there is no scene manager or no scene with that index, so callers need no
// null checks of their own.
bool IsSceneLoaded(int buildIndex) {
    auto* manager = Engine::SceneManager::Current();
    if (!manager) return false;
    Engine::Scene* scene = manager->GetSceneByBuildIndex(buildIndex);
    return scene && scene->IsLoaded();
}

}  // namespace

CoreLoader::~CoreLoader() {
    if (g_instance == this) g_instance = nullptr;
}

CoreLoader* CoreLoader::Instance() { return g_instance.Get(); }

Engine::Event<>& CoreLoader::OnBootCompleted() {
    // Created on first use and shared by all loaders, so listeners can subscribe before a
    // CoreLoader exists.
    static Engine::Event<> event;
    return event;
}

bool CoreLoader::UseQuendixLoadings() const { return m_loadingLogoConfig && m_loadingLogoConfig->m_useQuendixLoadings; }

// Writes into the config object itself, so other holders of the same asset see the change.
// LoadRoutine reads the flag once at its start; a later call does not alter a boot in progress.
void CoreLoader::SetUseQuendixLoadings(bool value) {
    if (!m_loadingLogoConfig) m_loadingLogoConfig = std::make_shared<LoadingLogoConfig>();
    m_loadingLogoConfig->m_useQuendixLoadings = value;
}

void CoreLoader::Inject(Engine::DI::Container& container) {
    m_waitersController = container.TryResolve<IWaitersController>();
    m_appSubLoadersController = container.TryResolve<AppSubLoadersController>();
    m_trace = container.TryResolve<BootTrace>();
    m_report = container.TryResolve<Engine::RunReport>();
    // Kept as a plain pointer and handed to the game scene's load much later, so the container
    // must still exist then.
    m_container = &container;
    // Without a bound index the member keeps the value it had.
    if (auto index = container.TryResolve<int>(GameSceneIndexId)) m_gameSceneIndex = *index;
    // The first loader of the run starts the report's boot section with what
    // the trace holds so far (the container's preparation).
    if (m_report && !m_report->Find("boot_completed")) {
        m_report->Set("boot_completed", false);
        m_report->Set("boot_phases", nlohmann::json::array());
        m_report->Set("loading_targets", nlohmann::json::array());
        if (m_trace)
            for (const auto& phase : m_trace->phases) m_report->Append("boot_phases", phase);
    }
}

// Replaces all three services, nulls included; the container, the report and the game scene index
// stay as they were.
void CoreLoader::SetServices(std::shared_ptr<IWaitersController> waiters,
                             std::shared_ptr<AppSubLoadersController> subLoaders, std::shared_ptr<BootTrace> trace) {
    m_waitersController = std::move(waiters);
    m_appSubLoadersController = std::move(subLoaders);
    m_trace = std::move(trace);
}

void CoreLoader::Start() {
    // The duplicate leaves before it touches g_instance or starts a routine, so the first loader's
    // boot goes on undisturbed.
    if (CoreLoader* existing = Instance(); existing && existing != this) {
        // A reloaded boot scene brings a second one.
        if (auto* world = Engine::World::Current()) world->Destroy(GetGameObject());
        return;
    }
    g_instance = this;
    // Completion unloads the boot scene while this object's routine is still running, so the
    // object must not go down with that scene.
    if (auto* world = Engine::World::Current()) world->DontDestroyOnLoad(GetGameObject());
    if (!m_loadingLogoConfig) Engine::Log::Error("CoreLoader: no LoadingLogoConfig; the publisher's loadings are off");
    if (!m_waitersController) Engine::Log::Error("CoreLoader: no waiters controller was injected; no waiter runs");
    if (!m_appSubLoadersController)
        Engine::Log::Error("CoreLoader: no sub-loaders controller was injected; no sub-loader runs");
    Engine::Routines().Start(this, [this]() { return LoadRoutine(); });
}

void CoreLoader::OnDestroy() {
    // The routines and the progress callback use this object, so both are stopped before it is
    // gone. The comparison below keeps a destroyed duplicate from clearing the real instance.
    Engine::Routines().StopAll(this);
    m_progressSubscription.Dispose();
    if (g_instance == this) g_instance = nullptr;
}

void CoreLoader::Phase(const char* name) {
    Engine::Log::Debug("Boot: {}", name);
    if (m_trace) m_trace->Phase(name);
    if (m_report) m_report->Append("boot_phases", name);
}

void CoreLoader::SetLoadingTarget(float target) {
    if (m_trace) m_trace->loadingTargets.push_back(target);
    // Rounded to what the targets are (0.775, not 0.77499998...).
    if (m_report) m_report->Append("loading_targets", std::round(static_cast<double>(target) * 1e4) / 1e4);
    if (m_loadingScreenController) m_loadingScreenController->ChangeProgress(target);
}

Engine::Routine CoreLoader::LoadRoutine() {
    const bool useQuendix = UseQuendixLoadings();
    if (useQuendix && m_splashScreenController) {
        Phase("splash");
        m_splashScreenController->Initialize();
        // The controller is tested again on each poll, because it may disappear while the routine
        // is suspended; the wait then ends.
        co_await Engine::WaitWhile([this] { return m_splashScreenController && m_splashScreenController->IsShow(); });
    }
    // Runs even when no splash was shown, so the splash screen is put away in both cases.
    if (m_splashScreenController) m_splashScreenController->DeInitialize();

    if (m_loadingScreenController) m_loadingScreenController->Initialize(useQuendix);
    Phase("loading_screen");
    co_await Engine::WaitFrame();
    co_await ApplicationLoad();
}

Engine::Routine CoreLoader::ApplicationLoad() {
    SetLoadingTarget(0.25f);
    Phase("waiters");
    if (m_waitersController) {
        // This local lives in the coroutine's frame across the suspension, which is what keeps the
        // reference captured below valid.
        auto waiters = m_waitersController->GetWaitersLoader();
        if (waiters) {
            waiters->Execute();
            // Lambdas in co_await capture by reference only: GCC 12 may destroy a
            // copied capture of the awaiter twice.
            co_await Engine::WaitUntil([&waiters] { return waiters->IsCompleted(); });
        }
    }

    SetLoadingTarget(0.55f);
    Phase("sub_loaders");
    if (m_appSubLoadersController) {
        auto loader = m_appSubLoadersController->GetLoader();
        // Subscribed after GetLoader has set up the slots and before Execute, so progress made
        // while the commands start is not missed. The sub-loaders' mean of 0 to 1 is mapped onto
        // the targets 0.55 to 1.0.
        m_progressSubscription = m_appSubLoadersController->LoadingProgress().Subscribe(
            [this](const float& value) { SetLoadingTarget(0.55f + value * 0.45f); });
        loader->Execute();
        co_await Engine::WaitUntil([&loader] { return loader->IsCompleted(); });
        m_appSubLoadersController->Dispose();
    }
    // Dropped before Completion sets 1.0, so a late progress change cannot move the target back.
    m_progressSubscription.Dispose();
    co_await Completion();
}

Engine::Routine CoreLoader::Completion() {
    SetLoadingTarget(1.0f);
    // With no boot scene loaded there is nothing to swap: loading is hidden at once and no game
    // scene is requested.
    if (!IsSceneLoaded(BootSceneIndex)) {
        HideLoading();
        co_return;
    }
    auto* manager = Engine::SceneManager::Current();
    if (!manager || manager->BuildList().size() <= 1) {
        // A single-scene build: the loading screen stays.
        m_finished = true;
        co_return;
    }
    if (!IsSceneLoaded(m_gameSceneIndex)) {
        Engine::SceneLoadOptions options;
        options.container = m_container;
        // Additive, so the boot scene stays until the game scene is known to be loaded.
        Engine::AsyncOperation load =
            manager->LoadSceneAsync(m_gameSceneIndex, Engine::LoadSceneMode::Additive, std::move(options));
        // An invalid operation also ends the wait, so it would not hang on a load that never
        // began; the scene check after it decides whether the load succeeded.
        co_await Engine::WaitUntil([&load] { return !load.IsValid() || load.IsDone(); });
        if (!IsSceneLoaded(m_gameSceneIndex)) {
            Engine::Log::Error("CoreLoader: the game scene (build index {}) did not load; the loading screen stays",
                               m_gameSceneIndex);
            m_finished = true;
            co_return;
        }
    }
    Phase("game_scene_loaded");

    // Fetched again because the routine may have been suspended since the first lookup, and the
    // current manager may have changed.
    manager = Engine::SceneManager::Current();
    if (manager) {
        Engine::AsyncOperation unload = manager->UnloadSceneAsync(BootSceneIndex);
        co_await Engine::WaitUntil([&unload] { return !unload.IsValid() || unload.IsDone(); });
    }
    Phase("boot_scene_unloaded");
    co_await Engine::WaitFrame();
    HideLoading();
}

void CoreLoader::HideLoading() {
    if (m_camera) m_camera->SetActive(false);
    // The publisher's loadings end the screen here; the others leave it to
    // us as well, so the game never sits under a finished loading screen.
    if (m_loadingScreenController) {
        m_loadingScreenController->EndProgress();
        m_loadingScreenController->StopUpdateRoutine();
        m_loadingScreenController->DeInitialize();
    }
    Phase("loading_hidden");
    // The finished flag and the report are set before the event is raised, so listeners already
    // see a completed boot.
    m_finished = true;
    if (m_report) m_report->Set("boot_completed", true);
    OnBootCompleted().Invoke();
}

}  // namespace Movra::Modules::Core::Loading
