/*
 * Tests the pieces that modules are built from, first alone and then joined up at boot. A part
 * states its class chain, InstallBindings turns that chain into container bindings, and Inject,
 * LoadAssets, Show and Hide then move the part through its stages. The later tests use the full
 * fixture to follow the boot sub loader step by step, and build an app container from
 * configuration files. The small types at the top each stand for one shape of class chain or of
 * arguments.
 */
#include "framework/modules/ModuleWithArgs.h"
#include "framework/modules/ModulesAppSubLoader.h"
#include "framework/modules/ModulesLoader.h"
#include "tests/framework/modules/ModulesFixture.h"

namespace ModulesTest {
namespace {

using Mode = M::LoadingModuleConfig::Mode;

struct IScore {
    virtual ~IScore() = default;
    virtual int Score() const = 0;
};

// Module <- ScoringModule (concrete, with an interface) <- AbstractMiddle <- LeafModule.
struct ScoringModule : M::Module, IScore {
    int Score() const override { return 7; }
    const M::ClassChain& Chain() const override {
        // A chain runs from the part's own class up to its base class, with the interfaces listed
        // beside the class that brings them. It is static because a reference to it is returned.
        static const M::ClassChain chain = M::ClassChain::Make<M::ChainOf<ScoringModule, IScore>, M::ChainOf<M::Module>>();
        return chain;
    }
};
struct AbstractMiddle : ScoringModule {
    // This pure method is what makes the class abstract, and so a class the binding has to pass
    // over.
    virtual void Pure() = 0;
};
struct LeafModule final : AbstractMiddle {
    void Pure() override {}
    const M::ClassChain& Chain() const override {
        // AbstractMiddle is listed although it will not be bound, and ScoringModule stands here
        // without IScore, since an ancestor's interfaces are not bound for a derived part.
        static const M::ClassChain chain =
            M::ClassChain::Make<M::ChainOf<LeafModule>, M::ChainOf<AbstractMiddle>, M::ChainOf<ScoringModule>,
                                M::ChainOf<M::Module>>();
        return chain;
    }
};
// Forgot to state its own chain: it inherits its parent's.
struct ForgetfulModule final : ScoringModule {};

// A part of its own kind, neither module, view nor interface.
struct OddPart final : M::BaseModule {
    // The chain holds nothing but the class itself, so the installation finds no known base type
    // in it and logs an error.
    const M::ClassChain& Chain() const override {
        static const M::ClassChain chain = M::ClassChain::Make<M::ChainOf<OddPart>>();
        return chain;
    }
};
struct OrderedView final : M::ModuleViewBase {
    const M::ClassChain& Chain() const override {
        static const M::ClassChain chain = M::ClassChain::Make<M::ChainOf<OrderedView>, M::ChainOf<M::ModuleViewBase>>();
        return chain;
    }
};

struct Args final : M::BaseModule::AbstractArgs {
    int level = 0;
};
struct OtherArgs final : M::BaseModule::AbstractArgs {};
// ModuleWithArgs is left out of the chain below, which goes straight from this class to Module.
struct ArgsModule final : M::ModuleWithArgs<Args> {
    const M::ClassChain& Chain() const override {
        static const M::ClassChain chain = M::ClassChain::Make<M::ChainOf<ArgsModule>, M::ChainOf<M::Module>>();
        return chain;
    }
    // Stays -1 both when OnShow has not run and when it ran without typed arguments.
    int levelSeenOnShow = -1;

protected:
    void OnShow() override {
        // The base runs first. In the next line Args is the typed member inherited from
        // ModuleWithArgs, which hides the struct of the same name inside this class.
        ModuleWithArgs::OnShow();
        levelSeenOnShow = Args ? Args->level : -1;
    }
};
// Accepts null arguments and levels below 10, and notes each call in seen, with -1 for null. A
// call that never gets as far as CanShowArgs leaves no entry.
struct LevelValidator final : M::ModuleShowValidatorArgs<Args> {
    std::vector<int> seen;
    bool CanShowArgs(const std::shared_ptr<Args>& args) override {
        seen.push_back(args ? args->level : -1);
        return !args || args->level < 10;
    }
};

struct PartsFixture : ::testing::Test {
    // The members depend on each other in this order: the world needs the loop and the scene needs
    // the world. Destruction runs the other way round.
    Engine::FrameLoop loop{std::make_unique<Engine::SimulatedClock>(60.0)};
    Engine::World world{loop};
    Engine::Scene* scene = world.CreateScene("Test", 0);
    Engine::DI::Container container{"Module"};
    Engine::LogCapture log;
    // The journal is static and outlives each test, so it is emptied before the next one counts
    // its events.
    PartsFixture() { Journal::events.clear(); }

    template <typename T>
    T* Part(const char* name = "Part") {
        return Engine::GameObject::Create(name)->AddComponent<T>();
    }
};

TEST_F(PartsFixture, APartBindsUnderItsBaseClassItsNameItsOwnClassWithInterfacesAndItsConcreteAncestors) {
    auto* leaf = Part<LeafModule>();
    leaf->InstallBindings(container);
    // The leaf is bound under Module twice, once plainly and once under its class name. ResolveAll
    // without an identifier counts only the plain binding, hence 1.
    EXPECT_EQ(container.ResolveAll<M::Module>().size(), 1u) << "bound under Module once without an id";
    EXPECT_EQ(container.Resolve<M::Module>("LeafModule").get(), leaf);
    EXPECT_EQ(container.Resolve<LeafModule>().get(), leaf);
    EXPECT_EQ(container.Resolve<ScoringModule>().get(), leaf);
    EXPECT_FALSE(container.HasBinding<AbstractMiddle>()) << "an abstract ancestor is skipped";
    EXPECT_FALSE(container.HasBinding<IScore>()) << "only the part's own class brings its interfaces";

    // A fresh container, so that bindings of the leaf cannot answer for the scoring module.
    Engine::DI::Container other{"Other"};
    auto* scoring = Part<ScoringModule>();
    scoring->InstallBindings(other);
    EXPECT_EQ(other.Resolve<IScore>()->Score(), 7);
    EXPECT_EQ(other.Resolve<M::Module>("ScoringModule").get(), scoring);

    // The base class itself: under Module only, no identifier.
    Engine::DI::Container plain{"Plain"};
    auto* module = Part<M::Module>();
    module->InstallBindings(plain);
    EXPECT_EQ(plain.Resolve<M::Module>().get(), module);
    EXPECT_FALSE(plain.HasBinding<M::Module>("Module"));
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u);
}

TEST_F(PartsFixture, AClassChainThatDoesNotStartAtThePartsClassIsReported) {
    // The object is a ForgetfulModule, but the chain it inherits starts at ScoringModule. The
    // mismatch is logged, yet the part is still bound, and ClassName follows the chain rather than
    // the real type.
    auto* part = Part<ForgetfulModule>();
    part->InstallBindings(container);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error,
                             "The class chain of ModulesTest.(anonymous namespace).ForgetfulModule starts at "
                             "ModulesTest.(anonymous namespace).ScoringModule: it is bound as that class"));
    EXPECT_EQ(part->ClassName(), "ScoringModule");
}

TEST_F(PartsFixture, InstallingAnAssetOrdersModulesViewsInterfacesAndThenUnknownParts) {
    Engine::GameObject* root = Engine::GameObject::Create("Root");
    // Tree order deliberately the reverse of the installation order.
    Engine::GameObject::Create("Odd", root)->AddComponent<OddPart>();
    auto* ui = Engine::GameObject::Create("Ui", root)->AddComponent<UiModuleUi>();
    auto* view = Engine::GameObject::Create("View", root)->AddComponent<OrderedView>();
    auto* module = root->AddComponent<ModuleA>();
    M::InstallModuleAsset({root}, container);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Unknown base type for ModulesTest.(anonymous namespace).OddPart"));
    // Modules first, so the view and interface can reach theirs when injected.
    EXPECT_EQ(container.Resolve<M::Module>().get(), module);
    EXPECT_EQ(container.Resolve<M::ModuleViewBase>().get(), view);
    EXPECT_EQ(container.Resolve<M::DependedUiBase>().get(), ui);
    // Injection starts only after the whole asset is installed, so each part can find the others
    // whatever its place in the tree.
    for (auto* c : root->GetComponentsInChildren<Engine::Component>(true)) c->Inject(container);
    EXPECT_EQ(view->GetBaseModule(), module);
    // The asset holds a ModuleA and no UiModule, so the typed lookup gives null instead of a
    // module of the wrong class.
    EXPECT_EQ(ui->GetModule(), nullptr) << "a ModuleUi<UiModule> has no UiModule here";
}

// A subscription belongs to the stage the module is in when it is made. Value 1 reaches both
// handlers, value 2 only the one made while inactive, and value 3 neither, which leaves the counts
// at 1 and 2.
TEST_F(PartsFixture, StagesFileSubscriptionsSoHideAndDestructionReleaseTheirOwn) {
    auto* module = Part<ModuleA>();
    Engine::Subject<int> stream;
    int inactiveCalls = 0, shownCalls = 0;
    EXPECT_EQ(module->CurrentSubscriptionStage, Movra::Core::SubscriptionStage::None);
    // Subscriptions are made only after this: injection is what takes the module from None to
    // Inactive.
    module->Inject(container);
    EXPECT_EQ(module->CurrentSubscriptionStage, Movra::Core::SubscriptionStage::Inactive);
    module->Subscribe(stream, [&](const int&) { ++inactiveCalls; });

    auto args = std::make_shared<Args>();
    module->LoadAssets(args, [](bool, M::BaseModule*) {});
    EXPECT_EQ(module->BaseArgs, args);
    module->Show(nullptr);
    module->Subscribe(stream, [&](const int&) { ++shownCalls; });
    stream.OnNext(1);
    module->Hide();
    EXPECT_EQ(module->BaseArgs, nullptr) << "a hide clears the show's arguments";
    EXPECT_EQ(module->CurrentSubscriptionStage, Movra::Core::SubscriptionStage::Inactive);
    stream.OnNext(2);
    EXPECT_EQ(shownCalls, 1) << "a subscription made while shown survived the hide";
    EXPECT_EQ(inactiveCalls, 2);

    // The module pointer is dead from here on; only the stream, the counters and the journal are
    // used below.
    world.DestroyImmediate(module->GetGameObject());
    stream.OnNext(3);
    EXPECT_EQ(inactiveCalls, 2) << "a subscription made while inactive survived destruction";
    EXPECT_EQ(Journal::Count("ModuleA deinit"), 1);
}

TEST_F(PartsFixture, TypedArgumentsReachTheModuleAndTheValidator) {
    auto* module = Part<ArgsModule>();
    module->Inject(container);
    auto args = std::make_shared<Args>();
    args->level = 3;
    // An empty callback is accepted here; the test needs only the arguments that LoadAssets stores
    // for the coming show.
    module->LoadAssets(args, {});
    module->Show(nullptr);
    EXPECT_EQ(module->levelSeenOnShow, 3);
    module->Hide();
    EXPECT_EQ(module->Args, nullptr);

    // Arguments of another class do not stop the show. The typed member is left null and one cast
    // error is logged.
    module->LoadAssets(std::make_shared<OtherArgs>(), {});
    module->Show(nullptr);
    EXPECT_EQ(module->Args, nullptr);
    // The size is tested first, so the message is not read from an empty list.
    EXPECT_TRUE(log.Messages(Engine::LogLevel::Error).size() == 1 &&
                log.Messages(Engine::LogLevel::Error)[0].starts_with("Invalid cast: "));

    LevelValidator validator;
    auto high = std::make_shared<Args>();
    high->level = 12;
    EXPECT_TRUE(validator.CanShow(nullptr)) << "null arguments reach the check as null";
    EXPECT_TRUE(validator.CanShow(args));
    EXPECT_FALSE(validator.CanShow(high));
    EXPECT_FALSE(validator.CanShow(std::make_shared<OtherArgs>())) << "arguments of another class are refused";
    // Three entries for four calls: null, level 3 and level 12 reached the check, while the
    // arguments of the other class were refused before it.
    EXPECT_EQ(validator.seen, (std::vector<int>{-1, 3, 12}));
}

TEST_F(ModulesFixture, TheBootSubLoaderPreloadsLoadsWaitsForHoldingModulesAndShowsTheMainModule) {
    // Set before the boot begins; while it is above zero the module holds the loading screen.
    HoldingModule::holdFrames = 20;
    Entry("HoldingModule", "Holding", Mode::LoadOnStart);
    // Mode::None keeps the main module out of the load at start, so it is the sub loader's own
    // show that brings it in and fires the signal.
    configs->m_mainModuleConfig = Entry("ModuleA", "ModuleA", Mode::None);
    Install();
    auto subLoader = container.Resolve<M::ModulesAppSubLoader>();
    std::vector<float> progress;
    auto subscription = subLoader->LoadingProgress().Subscribe([&](const float& v) { progress.push_back(v); });
    auto command = subLoader->GetLoader();
    int framesWhileHeld = 0;
    command->Execute();
    // The condition is evaluated as the frames go by, which lets it watch the progress during the
    // hold as well as wait for the end.
    const int frames = FramesUntil([&] {
        if (HoldingModule::holdFrames > 0 && Registered("HoldingModule")) {
            ++framesWhileHeld;
            EXPECT_FLOAT_EQ(progress.back(), 0.75f) << "moved on while a module held the loading screen";
        }
        return command->IsCompleted();
    });
    ASSERT_GE(frames, 0);
    EXPECT_EQ(progress, (std::vector<float>{0.0f, 0.45f, 0.75f, 0.95f, 1.0f}));
    // Fewer than the 20 held frames are required, which leaves room for some to pass before the
    // module is seen as registered.
    EXPECT_GE(framesWhileHeld, 15);
    EXPECT_FALSE(Engine::Time::vSync);
    EXPECT_EQ(Engine::Time::targetFrameRate, 60);
    EXPECT_EQ(signals, (std::vector<std::string>{"show ModuleA"}));
    // The command may complete before the main module is shown, so more frames are run until it
    // is.
    ASSERT_GE(FramesUntil([&] { return Registered("ModuleA") && Registered("ModuleA")->IsShowed.Value(); }), 0);
    EXPECT_EQ(controller->Container().ModuleNames(), (std::vector<std::string>{"HoldingModule", "ModuleA"}));
}

// How the entries come out of configuration files.
TEST_F(ModulesFixture, LoaderConfigsReadFromFilesComeFirstAmongTheInstallerAssets) {
    // The main module and the first list entry both refer to the address EntryA, and must end up
    // as the same object, as checked below.
    Write("resources/LoaderConfigs.json", R"({"config": "Movra.Modules.LoaderConfigs",
        "fields": {"m_mainModuleConfig": "EntryA", "m_configs": ["EntryA", "EntryB"]}})");
    Write("modules/a.json", R"({"config": "Movra.Modules.LoadingModuleConfig",
        "fields": {"m_name": "ModuleA", "m_loadMode": "All", "m_moduleRef": "ModuleA"}})");
    // Gives no load mode on purpose, so that the default can be checked.
    Write("modules/b.json", R"({"config": "Movra.Modules.LoadingModuleConfig",
        "fields": {"m_name": "ModuleB", "m_scenes": [{"m_name": "Extra", "m_mode": "Single"}]}})");
    Write("catalogue.json", R"({"assets": [
        {"id": "a0000000000000000000000000000001", "address": "ModuleA", "kind": "template", "path": "templates/a.json"},
        {"id": "b0000000000000000000000000000001", "address": "EntryA", "kind": "config", "path": "modules/a.json"},
        {"id": "b0000000000000000000000000000002", "address": "EntryB", "kind": "config", "path": "modules/b.json"}]})");
    Engine::Assets folder(dir.Path(), &loop);

    struct Early final : Engine::DI::Installer {
        void InstallBindings(Engine::DI::Container&) override {}
        // Puts this installer ahead of the loader configs, whose order is expected to be -50.
        int InstallationOrder() const override { return -60; }
    };
    Engine::DI::Container app{"App"};
    auto early = std::make_shared<Early>();
    app.InstallerAssets().push_back(early);
    // Has to come before Build, as the configs must be among the installer assets by the time
    // installation starts.
    M::PrepareModulesInstallation(app);
    std::vector<int> orders;
    // Reads the list during Build, just before installing, and so sees the order in which the
    // installers will run.
    app.BeforeInstall.Add([&](Engine::DI::Container& c) {
        for (const auto& i : c.InstallerAssets()) orders.push_back(i->InstallationOrder());
    });
    app.Build(nullptr);
    EXPECT_EQ(orders, (std::vector<int>{-60, -50}));
    auto loaded = app.Resolve<M::LoaderConfigs>();
    // Stops the test unless there are two entries, because the lines below index into the list.
    ASSERT_EQ(loaded->m_configs.size(), 2u);
    EXPECT_EQ(loaded->m_mainModuleConfig, loaded->m_configs[0]);
    EXPECT_TRUE(loaded->m_configs[0]->Has(Mode::LoadOnStart) && loaded->m_configs[0]->Has(Mode::UnloadOnHide));
    EXPECT_TRUE(loaded->m_configs[0]->HasModuleRef());
    EXPECT_EQ(loaded->m_configs[1]->m_loadMode, Mode::UnloadOnHide) << "the default mode";
    ASSERT_EQ(loaded->m_configs[1]->m_scenes.size(), 1u);
    EXPECT_EQ(loaded->m_configs[1]->m_scenes[0].m_mode, Engine::LoadSceneMode::Single);
    EXPECT_TRUE(app.HasBinding<M::ModulesController>());
    // Only the modules sub loader is expected under the interface, bound exactly once.
    EXPECT_EQ(app.ResolveAll<Movra::Core::Commands::IAppSubLoader>().size(), 1u);
    EXPECT_EQ(Errors(), 0u);
}

}  // namespace
}  // namespace ModulesTest
