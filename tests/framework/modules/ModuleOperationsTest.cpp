/*
 * Drives the modules controller through whole shows, hides and chained hide-and-show operations,
 * running frames until each one ends. The tests set up their entries before Install, then start an
 * operation and judge it from several records: the journal of module callbacks, the signals, the
 * log, and which modules are still registered. Whether a hidden module stays loaded depends on the
 * mode of its entry, so the mode decides if a module pointer may still be read after the hide.
 */
#include "tests/framework/modules/ModulesFixture.h"

namespace ModulesTest {
namespace {

using Mode = M::LoadingModuleConfig::Mode;

// A validator that refuses every show.
struct Refuse final : M::ModuleShowValidator {
    bool CanShow(const M::BaseModule::ArgsPtr&) override { return false; }
};

TEST_F(ModulesFixture, AShowLoadsTheModuleUnderTheLoadingPanelThenShowsItAndSignalsIt) {
    Entry("ModuleA", "ModuleA");
    Install();
    std::vector<std::string> shownEvents;
    controller->OnModuleShowEvent.Add([&](M::Module* m) { shownEvents.push_back(m->ClassName()); });
    bool coverSeenDuringLoad = false;
    manager->EventPanelShow.Add([&](Movra::UI::UIPanel* p) {
        if (p->PanelId == kLoadingPanel && !Registered("ModuleA")) coverSeenDuringLoad = true;
    });

    auto op = controller->TryShowModule("ModuleA");
    ASSERT_NE(op, nullptr);
    // Checked before any frame of the operation has been run, so the signal goes out when the show
    // is accepted, not when the module appears.
    EXPECT_EQ(signals, (std::vector<std::string>{"show ModuleA"}));
    EXPECT_TRUE(Complete(op));

    M::Module* a = Registered("ModuleA");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->IsShowed.Value());
    EXPECT_EQ(a->CurrentSubscriptionStage, Movra::Core::SubscriptionStage::Show);
    EXPECT_EQ(shownEvents, (std::vector<std::string>{"ModuleA"}));
    // The whole journal is compared, so a second init or a show ahead of the load would fail here
    // too.
    EXPECT_EQ(Journal::events, (std::vector<std::string>{"ModuleA init", "ModuleA load", "ModuleA show"}));
    Frames(3);
    EXPECT_FALSE(LoadingPanelUp()) << "the loading panel stayed up";
    EXPECT_EQ(Errors(), 0u);
    // The module's object is kept across scene loads, under its own context.
    EXPECT_EQ(a->GetGameObject()->GetScene(), world.KeptScene());
    ASSERT_NE(a->Context(), nullptr);
    // The lookup by container must lead back to the same module that the lookup by name found.
    EXPECT_EQ(controller->Container().GetModule(*a->Context()->GetContainer()), a);
}

TEST_F(ModulesFixture, UnknownNamesAndDuplicatedEntriesShowNothingAndSayWhy) {
    Entry("ModuleA", "ModuleA");
    Entry("Twice", "ModuleA");
    Entry("Twice", "ModuleB");
    Install();

    // An unknown name and an ambiguous one are both refused with null. For "Twice" the first match
    // is not taken, even though each of its two entries names a template on its own.
    EXPECT_EQ(controller->TryShowModule("Nope"), nullptr);
    EXPECT_EQ(controller->TryShowModule("Twice"), nullptr);
    EXPECT_TRUE(Logged("LoaderConfigs has 2 entries named 'Twice'"));
    EXPECT_TRUE(signals.empty());

    // Asking the container directly for something not registered gives null and logs an error.
    EXPECT_EQ(controller->Container().GetModule("ModuleA"), nullptr);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Movra.Modules.Module 'ModuleA' not found"));
    EXPECT_EQ(controller->Container().GetContainer("ModuleA"), nullptr);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Movra.Modules.Container 'ModuleA' not found"));
    // Hiding a module that is not loaded hides nothing, and a chained show still runs.
    auto hide = controller->HideModule("ModuleA");
    // The operation exists even with nothing to hide, because a show can still be chained to it.
    ASSERT_NE(hide, nullptr);
    EXPECT_TRUE(hide->AndShowModule("ModuleA", nullptr));
    EXPECT_TRUE(Complete(hide));
    ASSERT_NE(Registered("ModuleA"), nullptr);
    EXPECT_TRUE(Registered("ModuleA")->IsShowed.Value());
}

TEST_F(ModulesFixture, AFailingLoadHidesTheCoverAndNamesTheModule) {
    Entry("Broken", "Broken");
    Entry("Missing", "NoSuchTemplate");
    Install();
    for (const char* name : {"Broken", "Missing"}) {
        SCOPED_TRACE(name);
        // Each round starts with an empty log, so the second one cannot pass on messages left by
        // the first.
        log.Clear();
        auto op = controller->TryShowModule(name);
        // A load that will fail still yields an operation. The failure only comes out as the
        // result of completing it, unlike a refused name, which gives null at once.
        ASSERT_NE(op, nullptr);
        EXPECT_FALSE(Complete(op));
        EXPECT_TRUE(Logged(std::string("Module '") + name + "' could not be loaded"));
        Frames(3);
        EXPECT_FALSE(LoadingPanelUp()) << "the cover stayed up over nothing";
        EXPECT_EQ(Registered(name), nullptr);
    }
}

TEST_F(ModulesFixture, ALoadOnStartModuleIsNotReloadedOnFirstShowButIsAfterItWasHidden) {
    // Mode::All includes both LoadOnStart and UnloadOnHide, and this test needs both: the first
    // for the load at boot, the second for the reload after the hide.
    Entry("ModuleA", "ModuleA", Mode::All);
    Entry("ModuleB", "ModuleB");  // not loaded at start
    Install();
    // The loader only hands back a command. It has to be executed, and then frames have to run
    // until it completes.
    auto boot = controller->GetModulesLoader(true);
    boot->Execute();
    ASSERT_TRUE(RunUntilCompleted(boot));
    ASSERT_NE(Registered("ModuleA"), nullptr);
    EXPECT_EQ(Registered("ModuleB"), nullptr);
    EXPECT_EQ(Journal::Count("ModuleA init"), 1);

    EXPECT_TRUE(Complete(controller->TryShowModule("ModuleA")));
    EXPECT_EQ(Journal::Count("ModuleA init"), 1) << "reloaded although registered";
    // A Ref turns false once its object is destroyed, which a plain pointer could not tell. It is
    // taken before the hide for that reason.
    Engine::Ref<M::Module> first = Registered("ModuleA");

    EXPECT_TRUE(Complete(controller->HideModule("ModuleA")));
    Frames(1);
    EXPECT_EQ(Registered("ModuleA"), nullptr) << "still registered after an unloading hide";
    EXPECT_FALSE(first) << "the module's object outlived its unloading";
    EXPECT_EQ(Journal::Count("ModuleA deinit"), 1);
    // Compared before the second show, which would add a third signal to the list.
    EXPECT_EQ(signals, (std::vector<std::string>{"show ModuleA", "hide ModuleA"}));

    EXPECT_TRUE(Complete(controller->TryShowModule("ModuleA")));
    EXPECT_EQ(Journal::Count("ModuleA init"), 2) << "not loaded again after its hide";
    ASSERT_NE(Registered("ModuleA"), nullptr);
    EXPECT_TRUE(Registered("ModuleA")->IsShowed.Value());
    EXPECT_EQ(Errors(), 0u);
}

// With a long load the order is: cover up, outgoing module hidden, incoming panel loaded, incoming
// module shown. The panel's load is held back by hand so that each step can be observed before the
// next.
TEST_F(ModulesFixture, HideAndShowHidesTheOutgoingModuleOnceTheLoadingVisualCoversTheScreen) {
    // LoadOnStart without UnloadOnHide keeps ModuleA loaded after its hide, so the pointer taken
    // below can still be read then.
    Entry("ModuleA", "ModuleA", Mode::LoadOnStart);
    Entry("UiModule", "UiModule");
    assets->Add(kUiPanel, UiTest::FakePanelAssets::Recipe{2, [](Engine::GameObject* r) {
        return r->AddComponent<UiTest::TestPanel>(); }, false, true});  // loads when the test says so
    Install();
    EXPECT_TRUE(Complete(controller->TryShowModule("ModuleA")));
    M::Module* a = Registered("ModuleA");
    ASSERT_NE(a, nullptr);

    auto op = controller->HideModule(a);
    ASSERT_TRUE(op->AndShowModule("UiModule", nullptr));
    // Tracked rather than completed in one go, because the test has to look at the state while the
    // operation is still under way.
    auto outcome = Track(op);
    bool visualShown = false;
    container.Resolve<Movra::UI::UILoadingAwaiter>()->LoadingVisualShow.Add([&] { visualShown = true; });
    // The UI module's panel loads only when the test says so: longer than the cover's start delay.
    ASSERT_GE(FramesUntil([&] { return visualShown; }, 120), 0) << "the loading visual never showed";
    Frames(1);
    EXPECT_FALSE(a->IsShowed.Value()) << "the outgoing module waited for the incoming one";
    EXPECT_EQ(Journal::Count("UiModule show"), 0);
    // Thirty more frames without completion show that the operation really is held by the pending
    // panel and is not merely slow.
    Frames(30);
    EXPECT_FALSE(outcome->done);
    assets->CompletePending(kUiPanel);
    EXPECT_TRUE(Finish(outcome));
    ASSERT_NE(Registered("UiModule"), nullptr);
    EXPECT_TRUE(Registered("UiModule")->IsShowed.Value());
    EXPECT_EQ(signals, (std::vector<std::string>{"show ModuleA", "hide ModuleA"})) << "a chained show fires no signal";
}

// The counterpart of the long load above: with nothing holding back ModuleB, the outgoing module
// is still shown when the incoming one appears, and is hidden only afterwards.
TEST_F(ModulesFixture, HideAndShowWithAShortLoadHidesTheOutgoingModuleAtTheEnd) {
    Entry("ModuleA", "ModuleA", Mode::LoadOnStart);
    Entry("ModuleB", "ModuleB");
    Install();
    EXPECT_TRUE(Complete(controller->TryShowModule("ModuleA")));
    M::Module* a = Registered("ModuleA");
    bool aShownWhenBShowed = false;
    // Records the state of ModuleA at the very moment ModuleB shows. Looking after completion
    // would be too late, as ModuleA is hidden by then in either order.
    controller->OnModuleShowEvent.Add([&](M::Module* m) {
        if (m->ClassName() == "ModuleB") aShownWhenBShowed = a->IsShowed.Value();
    });
    auto op = controller->HideModule(a);
    ASSERT_TRUE(op->AndShowModule("ModuleB", nullptr));
    EXPECT_TRUE(Complete(op));
    EXPECT_TRUE(aShownWhenBShowed) << "hidden before the end of a short sequence";
    EXPECT_FALSE(a->IsShowed.Value());
    EXPECT_TRUE(Registered("ModuleB")->IsShowed.Value());
}

TEST_F(ModulesFixture, AndShowModuleWithARefusingValidatorAnswersFalseAndTheModuleStillHides) {
    Entry("ModuleA", "ModuleA", Mode::LoadOnStart);
    Entry("ModuleB", "ModuleB")->m_validator = std::make_shared<Refuse>();
    Install();
    // A direct show that the validator refuses gives null, just like an unknown name.
    EXPECT_EQ(controller->TryShowModule("ModuleB"), nullptr);
    EXPECT_TRUE(Complete(controller->TryShowModule("ModuleA")));
    M::Module* a = Registered("ModuleA");
    auto op = controller->HideModule(a);
    // The refusal affects only the chained show. The operation itself stays usable and must still
    // complete with success.
    EXPECT_FALSE(op->AndShowModule("ModuleB", nullptr));
    EXPECT_TRUE(Complete(op));
    EXPECT_FALSE(a->IsShowed.Value());
    EXPECT_EQ(Registered("ModuleB"), nullptr);
}

// When several modules are shown, registration order decides which is active, not the order of
// showing. ModuleB is shown first and is active while alone; once ModuleA shows as well it takes
// over, since it was registered earlier.
TEST_F(ModulesFixture, TheActiveModuleIsTheFirstRegisteredOfTheShownOnes) {
    Entry("ModuleA", "ModuleA", Mode::LoadOnStart);
    Entry("ModuleB", "ModuleB", Mode::LoadOnStart);
    Install();
    auto boot = controller->GetModulesLoader(true);
    boot->Execute();
    ASSERT_TRUE(RunUntilCompleted(boot));
    EXPECT_EQ(controller->Container().ModuleNames(), (std::vector<std::string>{"ModuleA", "ModuleB"}));
    // Both modules are loaded at this point but neither is shown, so there is no active one.
    EXPECT_EQ(controller->Container().GetActiveModule(), nullptr);
    EXPECT_TRUE(Complete(controller->TryShowModule("ModuleB")));
    EXPECT_EQ(controller->Container().GetActiveModule(), Registered("ModuleB"));
    EXPECT_TRUE(Complete(controller->TryShowModule("ModuleA")));
    EXPECT_EQ(controller->Container().GetActiveModule(), Registered("ModuleA"));
}

TEST_F(ModulesFixture, ADependentModuleCompletesThroughItsPanelAndAgainAtOnceWhenStillLoaded) {
    Entry("UiModule", "UiModule", Mode::None);  // stays loaded after a hide
    Install();
    EXPECT_TRUE(Complete(controller->TryShowModule("UiModule")));
    M::Module* module = Registered("UiModule");
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(module->Dependent);
    // The operation does not wait for the panel's show; the module follows it.
    ASSERT_GE(FramesUntil([&] { return manager->TryGetPanel(kUiPanel) != nullptr; }), 0) << "its panel never showed";

    EXPECT_TRUE(Complete(controller->HideModule(module)));
    // The panel must be gone before the second show, or the repeat would not test a module whose
    // panel has already been hidden.
    ASSERT_GE(FramesUntil([&] { return manager->TryGetPanel(kUiPanel) == nullptr; }), 0);
    // The loading flag never falls back, so the panel would never load again:
    // a loaded dependent module completes its repeated load at once.
    auto again = controller->TryShowModule("UiModule");
    EXPECT_TRUE(Complete(again));
    // The same object comes back, and the single init below confirms that the repeated show did
    // not load it anew.
    EXPECT_EQ(Registered("UiModule"), module);
    EXPECT_TRUE(module->IsShowed.Value());
    EXPECT_EQ(Journal::Count("UiModule init"), 1);
}

// The entry lists a template and a scene. Loading uses the template alone, but unloading goes
// through both, even for a scene that was loaded by other means.
TEST_F(ModulesFixture, AnEntryWithATemplateAndScenesLoadsOnlyTheTemplateAndUnloadsBoth) {
    auto entry = Entry("ModuleA", "ModuleA");
    entry->m_scenes.push_back(M::SceneLoadingSettings{"Extra", Engine::LoadSceneMode::Additive});
    Install();
    EXPECT_TRUE(Complete(controller->TryShowModule("ModuleA")));
    EXPECT_EQ(scenes->GetSceneByName("Extra"), nullptr) << "the scenes loaded although there is a template";
    // Loads the listed scene by hand, since the show left it out. Without this the hide would have
    // no scene to unload and the last check would prove nothing.
    auto extra = scenes->LoadSceneAsync("Extra", Engine::LoadSceneMode::Additive);
    ASSERT_GE(FramesUntil([&] { return extra.IsDone(); }), 0);
    ASSERT_NE(scenes->GetSceneByName("Extra"), nullptr);

    Engine::Ref<M::Module> a = Registered("ModuleA");
    EXPECT_TRUE(Complete(controller->HideModule("ModuleA")));
    Frames(2);
    EXPECT_FALSE(a) << "the template's context was not destroyed";
    EXPECT_EQ(scenes->GetSceneByName("Extra"), nullptr) << "the listed scene stayed";
}

// Here the listed scene supplies the module, so the module's object lives in that scene instead of
// the kept one, and unloading the scene removes both.
TEST_F(ModulesFixture, ASceneModuleRegistersFromItsSceneAndGoesWithIt) {
    auto entry = Entry("ModuleB", "");
    entry->m_scenes.push_back(M::SceneLoadingSettings{"Extra", Engine::LoadSceneMode::Additive});
    Install();
    EXPECT_TRUE(Complete(controller->TryShowModule("ModuleB")));
    M::Module* b = Registered("ModuleB");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetGameObject()->GetScene()->Name(), "Extra");
    // The hide takes the module away with its scene, so b must not be read after this; the checks
    // below go by name.
    EXPECT_TRUE(Complete(controller->HideModule(b)));
    Frames(2);
    EXPECT_EQ(scenes->GetSceneByName("Extra"), nullptr);
    EXPECT_EQ(Registered("ModuleB"), nullptr);
    EXPECT_EQ(Errors(), 0u);
}

TEST_F(ModulesFixture, AModuleLoadedWhileTheBootSceneIsActiveOutlivesIt) {
    auto boot = scenes->LoadSceneAsync(0, Engine::LoadSceneMode::Single);
    ASSERT_GE(FramesUntil([&] { return boot.IsDone(); }), 0);
    // The boot scene has to be the active one while the module loads, as that is the case under
    // test: the module must not be tied to the scene that was active at its load.
    world.SetActiveScene(scenes->GetSceneByBuildIndex(0));
    Entry("ModuleA", "ModuleA", Mode::LoadOnStart);
    Install();
    auto load = controller->GetModulesLoader(true);
    load->Execute();
    ASSERT_TRUE(RunUntilCompleted(load));
    Engine::Ref<M::Module> a = Registered("ModuleA");
    auto unload = scenes->UnloadSceneAsync(0);
    ASSERT_GE(FramesUntil([&] { return unload.IsDone(); }), 0);
    Frames(2);
    EXPECT_TRUE(a) << "the module died with the boot scene";
    // Comparing with the same reference rules out that the module died and was loaded a second
    // time.
    EXPECT_EQ(Registered("ModuleA"), a.Get());
}

}  // namespace
}  // namespace ModulesTest
