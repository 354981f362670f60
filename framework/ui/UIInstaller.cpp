/*
 * Fills the application container with what the panel system needs and builds the panel manager
 * itself. The configuration is loaded while the bindings install, whereas the manager comes from a
 * factory callback that runs when the container creates its single instance. Both have a fallback,
 * so a missing asset is logged and replaced by defaults or by objects made in code. Only a missing
 * world leaves the container without a manager.
 */
#include "framework/ui/UIInstaller.h"

#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/scene/Assets.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "engine/scene/World.h"
#include "engine/ui/EventSystem.h"
#include "framework/ui/CoinsAwaiter.h"
#include "framework/ui/CoreUIConfig.h"
#include "framework/ui/LoadingPanel.h"
#include "framework/ui/PanelAssets.h"
#include "framework/ui/PanelSignals.h"
#include "framework/ui/UIManager.h"

namespace Movra::UI {

namespace {

// The result is never null: with no assets folder or a failed load, the reason is logged and a
// default-constructed config is returned.
std::shared_ptr<CoreUIConfig> LoadConfig(Engine::Assets* assets, const std::string& address) {
    std::string error = "no assets folder is open";
    if (assets) {
        if (auto config = assets->LoadNow<CoreUIConfig>({Engine::AssetKey::By::Address, address}, error)) return config;
    }
    Engine::Log::Error("CoreUIConfig '{}' could not be loaded ({}); using the defaults", address, error);
    return std::make_shared<CoreUIConfig>();
}

// The manager from its template, or built in code when the template is
// missing or broken (panels still show, on layers made in code).
UIManager* CreateManager(Engine::Assets* assets, const std::string& address, Engine::DI::Container& container) {
    Engine::World* world = Engine::World::Current();
    if (!world) {
        Engine::Log::Error("The panel manager cannot be created: there is no world");
        return nullptr;
    }
    // This text is the reason logged when `assets` is null, because then no load runs that could
    // give another.
    std::string error = "no assets folder is open";
    std::shared_ptr<Engine::TemplateAsset> asset;
    if (assets) asset = assets->LoadNow<Engine::TemplateAsset>({Engine::AssetKey::By::Address, address}, error);
    UIManager* manager = nullptr;
    if (asset) {
        Engine::InstantiateOptions options;
        options.scene = world->KeptScene();
        options.container = &container;
        options.assets = assets;
        Engine::InstantiateResult result = Engine::TryInstantiate(*asset, options);
        for (const auto& e : result.errors) error = e;
        if (result) {
            manager = result.Root()->GetComponent<UIManager>();
            if (!manager) {
                error = "its root has no UIManager";
                // Removed before the fallback below runs, so the useless instance does not stay in
                // the world beside the manager built in code.
                world->DestroyImmediate(result.Root());
            }
        }
    }
    if (!manager) {
        Engine::Log::Error("The UIManager template '{}' could not be used ({}); building the panel manager in code",
                           address, error);
        Engine::GameObject* root = Engine::GameObject::Create("UIManager");
        world->DontDestroyOnLoad(root);
        manager = root->AddComponent<UIManager>();
        // The template path passes the container through the instantiate options; here the object
        // is made without one, so it is injected by hand. Until then the manager has no command
        // factory and cannot show a panel.
        manager->Inject(container);
    }
    // Panels need something that turns touches into clicks; a scene may bring its own.
    if (!Engine::UI::EventSystem::current())
        Engine::GameObject::Create("EventSystem", manager->GetGameObject())->AddComponent<Engine::UI::EventSystem>();
    return manager;
}

}  // namespace

UIInstaller::UIInstaller(Engine::Assets* assets, std::string managerTemplate, std::string configAddress)
    : m_assets(assets), m_managerTemplate(std::move(managerTemplate)), m_configAddress(std::move(configAddress)) {}

void UIInstaller::InstallBindings(Engine::DI::Container& container) {
    Engine::Assets* assets = m_assets ? m_assets : Engine::Assets::Current();

    // Optional because UIManager and UIPanel fire these without checking whether somebody listens.
    container.DeclareSignal<ShowPanelSignal>(Engine::DI::SignalSubscribers::Optional);
    container.DeclareSignal<HidePanelSignal>(Engine::DI::SignalSubscribers::Optional);
    container.DeclareSignal<StartHidePanelSignal>(Engine::DI::SignalSubscribers::Optional);
    // Announcers check that the coin counter is shown first; one that fires anyway reaches nobody.
    container.DeclareSignal<CoinsAwaiter>(Engine::DI::SignalSubscribers::Optional);

    auto config = LoadConfig(assets, m_configAddress);
    // The static accessor and the container get the same instance, so both ways of reading the
    // configuration agree.
    CoreUIConfig::SetApplication(config);
    container.Bind<CoreUIConfig>().FromInstance(config);

    container.Bind<IPanelAssetProvider>().FromInstance(MakeTemplatePanelAssets(assets));
    container.Bind<UILoadingAwaiter>().AsSingle().NonLazy();
    // The callback copies the template address and the resolved assets pointer instead of
    // capturing the installer, so it does not need the installer to be alive when it runs. The
    // assets object does have to live that long.
    container.Bind<UIManager>()
        .FromMethod([assets, address = m_managerTemplate](Engine::DI::Container& c) -> std::shared_ptr<UIManager> {
            UIManager* manager = CreateManager(assets, address, c);
            if (!manager) return nullptr;
            // The world owns the manager; the container only hands it out.
            return std::shared_ptr<UIManager>(manager, [](UIManager*) {});
        })
        .AsSingle()
        .NonLazy();
}

}  // namespace Movra::UI
