/*
 * Supplies module tests with a small world: modules that write their lifecycle calls to a shared
 * list, template and scene files in a temporary folder, fake panels, and helpers that run frames
 * until work ends. A test derives from ModulesFixture, adds config records with Entry and then
 * calls Install, which binds them and resolves the controller; until then controller is null.
 * Calls on the modules reach Journal through Noting, while show and hide signals from the
 * container are kept apart in signals, so both can be compared.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Assets.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneManager.h"
#include "framework/modules/IModuleLoadingWaiter.h"
#include "framework/modules/LoaderConfigs.h"
#include "framework/modules/ModuleContext.h"
#include "framework/modules/ModuleSignals.h"
#include "framework/modules/ModuleUi.h"
#include "framework/modules/ModulesController.h"
#include "framework/ui/LoadingPanel.h"
#include "framework/ui/PanelRegistry.h"
#include "tests/framework/ui/UiFixture.h"
#include "tests/support/TempDir.h"

namespace ModulesTest {

namespace M = Movra::Modules;

// Counts what happens to every test part, by class name.
struct Journal {
    // Static, so it outlives a single test. The fixture's constructor clears it; without that,
    // counts would run on from one test into the next.
    static inline std::vector<std::string> events;
    static void Note(const std::string& e) { events.push_back(e); }
    // Compares whole strings: after "X init", "X show", "X init", Count("X init") is 2 and
    // Count("X") is 0.
    static int Count(const std::string& e) {
        int n = 0;
        for (const auto& x : events) n += x == e ? 1 : 0;
        return n;
    }
};

// Self is the class that derives from it, which gives each test module its own chain without code
// of its own. The overrides note the call before they pass it to Module, so the note stands ahead
// of whatever the base call sets off.
template <typename Self>
struct Noting : M::Module {
    // The static local exists once per Self: it is built on the first call and handed out by
    // reference afterwards. Noting itself is left out of the chain.
    const M::ClassChain& Chain() const override {
        static const M::ClassChain chain = M::ClassChain::Make<M::ChainOf<Self>, M::ChainOf<M::Module>>();
        return chain;
    }
    void OnInit() override {
        Journal::Note(ClassName() + " init");
        Module::OnInit();
    }
    void OnDeInit() override { Journal::Note(ClassName() + " deinit"); }
    void OnLoadAssets() override {
        Journal::Note(ClassName() + " load");
        Module::OnLoadAssets();
    }
    void OnShow() override {
        Journal::Note(ClassName() + " show");
        Module::OnShow();
    }
    void OnHide() override {
        Journal::Note(ClassName() + " hide");
        Module::OnHide();
    }
};

struct ModuleA final : Noting<ModuleA> {};
struct ModuleB final : Noting<ModuleB> {};
struct HoldingModule final : Noting<HoldingModule>, M::IModuleLoadingWaiter {
    // Static because the module is created from a template, so a test has no instance to set it on
    // beforehand. The fixture does not reset it.
    static inline int holdFrames = 0;
    // Counts calls, not frames. With holdFrames = 2 the first two calls answer true and the third
    // false; the value then goes on below zero and the answer stays false.
    bool NeedWaitLoadingScreen() override { return holdFrames-- > 0; }
    // Replaces the chain from Noting, which would not list IModuleLoadingWaiter for this class.
    const M::ClassChain& Chain() const override {
        static const M::ClassChain chain =
            M::ClassChain::Make<M::ChainOf<HoldingModule, M::IModuleLoadingWaiter>, M::ChainOf<M::Module>>();
        return chain;
    }
};
struct UiModule final : Noting<UiModule> {};
// Sits beside UiModule on the same template object and gets m_startPanelRef from the template's
// fields.
struct UiModuleUi final : M::ModuleUi<UiModule> {
    const M::ClassChain& Chain() const override {
        static const M::ClassChain chain =
            M::ClassChain::Make<M::ChainOf<UiModuleUi>, M::ChainOf<M::DependedUiBase>>();
        return chain;
    }
};

// Ids of the fake panel assets.
inline const std::string kLoadingPanel = "loading-panel";
// The text of templates/ui.json repeats this id literally, so the two have to change together.
inline const std::string kUiPanel = "ui-module-panel";

// The UI fixture plus what the module system needs: an assets folder with
// module templates and a build list, a loading panel, the loading awaiter,
// and LoaderConfigs (entries made in code by each test) installed in the
// application container.
struct ModulesFixture : UiTest::UiFixture {
    // Members are destroyed in reverse order: scenes goes before assetFolder, which it was given
    // by reference, and the folder on disk goes after both.
    TestSupport::TempDir dir;
    std::unique_ptr<Engine::Assets> assetFolder;
    std::unique_ptr<Engine::SceneManager> scenes;
    // Made with the fixture rather than in Install, so Entry has somewhere to put its records
    // first.
    std::shared_ptr<M::LoaderConfigs> configs = std::make_shared<M::LoaderConfigs>();
    std::shared_ptr<M::ModulesController> controller;
    Engine::LogCapture log;
    std::vector<std::string> signals;

    // Static because its address is given to the panel id registry, which is reached through
    // static calls and not through this fixture.
    static inline const Movra::UI::PanelGuidMap kPanels = {{"Meta.UI.MessageBoards.LoadingPanel", kLoadingPanel}};

    ModulesFixture() {
        Journal::events.clear();
        // The component names are declared once per process, however many fixtures are built;
        // later ones skip the block.
        static bool registered = false;
        if (!registered) {
            registered = true;
            Engine::ComponentDeclaration<ModuleA>("Test.ModuleA");
            Engine::ComponentDeclaration<ModuleB>("Test.ModuleB");
            Engine::ComponentDeclaration<HoldingModule>("Test.HoldingModule");
            Engine::ComponentDeclaration<UiModule>("Test.UiModule");
            static auto ui = Engine::ComponentDeclaration<UiModuleUi>("Test.UiModuleUi");
            // This name has to equal the key under "fields" in templates/ui.json.
            ui.Field("m_startPanelRef", &UiModuleUi::m_startPanelRef);
        }
        // The "type" strings in these files have to match the names declared above.
        Write("templates/a.json", R"({"name": "A", "components": [{"type": "Test.ModuleA"}]})");
        Write("templates/b.json", R"({"name": "B", "components": [{"type": "Test.ModuleB"}]})");
        Write("templates/holding.json", R"({"name": "H", "components": [{"type": "Test.HoldingModule"}]})");
        Write("templates/ui.json", R"({"name": "U", "components": [{"type": "Test.UiModule"},
            {"type": "Test.UiModuleUi", "fields": {"m_startPanelRef": "ui-module-panel"}}]})");
        // Names a type that none of the declarations above covers, for tests of a template that
        // cannot be built properly.
        Write("templates/broken.json", R"({"name": "X", "components": [{"type": "Test.NoSuchPart"}]})");
        Write("scenes/boot.json", R"({"name": "Boot", "roots": []})");
        // This scene carries a ModuleB on its own root, so a module can also arrive with a scene
        // instead of through a template.
        Write("scenes/extra.json", R"({"name": "Extra", "roots": [{"name": "SceneB", "components": [{"type": "Test.ModuleB"}]}]})");
        Write("scenes/build.json", R"({"scenes": [{"name": "Boot", "path": "scenes/boot.json"},
                                                  {"name": "Extra", "path": "scenes/extra.json"}]})");
        // Ties each address to a file. Entry takes these addresses: "Holding", for example, leads
        // to templates/holding.json.
        Write("catalogue.json", R"({"assets": [
            {"id": "a0000000000000000000000000000001", "address": "ModuleA", "kind": "template", "path": "templates/a.json"},
            {"id": "a0000000000000000000000000000002", "address": "ModuleB", "kind": "template", "path": "templates/b.json"},
            {"id": "a0000000000000000000000000000003", "address": "Holding", "kind": "template", "path": "templates/holding.json"},
            {"id": "a0000000000000000000000000000004", "address": "UiModule", "kind": "template", "path": "templates/ui.json"},
            {"id": "a0000000000000000000000000000005", "address": "Broken", "kind": "template", "path": "templates/broken.json"}]})");
        // Comes after the writes, so the catalogue and the build list exist by the time the folder
        // is opened.
        assetFolder = std::make_unique<Engine::Assets>(dir.Path(), &loop);
        scenes = std::make_unique<Engine::SceneManager>(world, *assetFolder);

        FakePanelAssetsRecipe();
        Movra::UI::UIPanelsGuidProviders::Register("ModulesTest", &kPanels);
        manager->Setup(container, assets);
        // Resolved straight away with the result dropped, so that the single instance exists
        // before a test starts a load.
        container.Bind<Movra::UI::UILoadingAwaiter>().AsSingle();
        (void)container.Resolve<Movra::UI::UILoadingAwaiter>();
    }
    // Takes back the name registered in the constructor, since that registration would otherwise
    // outlast this fixture and its container.
    ~ModulesFixture() override { Movra::UI::UIPanelsGuidProviders::Unregister("ModulesTest"); }

    // Parent folders are created first, because ofstream does not make them. The stream is a
    // temporary that closes at the end of its statement, so the text is written out before the
    // method returns.
    void Write(const std::string& relative, const std::string& text) {
        auto path = dir.Path() / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }

    // Adds to the UI fixture's fake panel store, not to assetFolder. The loading panel gets order
    // 9 against 2 for the module's panel.
    void FakePanelAssetsRecipe() {
        UiTest::FakePanelAssets::Recipe loading;
        loading.order = 9;
        loading.build = [](Engine::GameObject* root) { return root->AddComponent<Meta::UI::MessageBoards::LoadingPanel>(); };
        assets->Add(kLoadingPanel, std::move(loading));
        AddPanel(kUiPanel, 2);
    }

    // An entry of LoaderConfigs.
    std::shared_ptr<M::LoadingModuleConfig> Entry(const std::string& name, const std::string& templateAddress,
                                                  M::LoadingModuleConfig::Mode mode = M::LoadingModuleConfig::Mode::UnloadOnHide) {
        auto entry = std::make_shared<M::LoadingModuleConfig>();
        entry->m_name = name;
        entry->m_loadMode = mode;
        // An empty address leaves m_moduleRef as constructed, which gives an entry without a
        // template. The returned entry is the one stored in configs, so a test can adjust it
        // further before Install.
        if (!templateAddress.empty()) entry->m_moduleRef.key = Engine::AssetKey{Engine::AssetKey::By::Address, templateAddress};
        configs->m_configs.push_back(entry);
        return entry;
    }

    // Installs LoaderConfigs with the entries made so far.
    void Install() {
        // The order matters: the controller is resolved from the bindings made here, and the
        // signal handlers are added last, so signals sent while it is being resolved are not
        // recorded.
        configs->InstallBindings(container);
        controller = container.Resolve<M::ModulesController>();
        container.Signals().Subscribe<M::ShowModuleSignal>(
            [this](M::ShowModuleSignal& s) { signals.push_back("show " + s.ModuleName); });
        container.Signals().Subscribe<M::HideModuleSignal>(
            [this](M::HideModuleSignal& s) { signals.push_back("hide " + s.ModuleName); });
    }

    template <typename Command>
    bool RunUntilCompleted(const std::shared_ptr<Command>& command, int max = 600) {
        // When FramesUntil answers below zero, the command is asked once more, so its own state
        // decides the result.
        return FramesUntil([&] { return command->IsCompleted(); }, max) >= 0 || command->IsCompleted();
    }
    // done separates an operation that failed from one that has not ended yet; both have result
    // false.
    struct Outcome {
        bool done = false;
        bool result = false;
    };
    // Notes the operation's completion from now on.
    template <typename Operation>
    std::shared_ptr<Outcome> Track(const std::shared_ptr<Operation>& operation) {
        // The handler holds its own shared pointer, so it can still write its result after the
        // test has dropped the returned one.
        auto outcome = std::make_shared<Outcome>();
        operation->Completed.Add([outcome](Movra::Core::Commands::ICommand&, bool r) {
            outcome->done = true;
            outcome->result = r;
        });
        return outcome;
    }
    // If the operation does not complete in the frames allowed, the test is marked failed and the
    // answer is false, the default of result.
    bool Finish(const std::shared_ptr<Outcome>& outcome) {
        EXPECT_GE(FramesUntil([&] { return outcome->done; }), 0) << "the operation never completed";
        return outcome->result;
    }
    // Runs a just-started operation to its end; answers its result.
    template <typename Operation>
    bool Complete(const std::shared_ptr<Operation>& operation) {
        // A null operation answers false without marking the test as failed, so a refused start
        // reads like an unsuccessful one.
        if (!operation) return false;
        return Finish(Track(operation));
    }
    M::Module* Registered(const std::string& name) { return controller->Container().TryGetModule(name); }
    bool LoadingPanelUp() { return manager->TryGetPanel(kLoadingPanel) != nullptr; }
    size_t Errors() const { return log.Count(Engine::LogLevel::Error); }
    // Looks for the text anywhere inside a message, among errors only; a warning with the same
    // text does not count.
    bool Logged(const std::string& text) const {
        for (const auto& m : log.Messages(Engine::LogLevel::Error))
            if (m.find(text) != std::string::npos) return true;
        return false;
    }
};

}  // namespace ModulesTest
