/*
 * Pins down how the UI manager runs show, update, hide, change and load requests for panels built
 * in code by the fixture's fake assets. A request hands back or starts a command that moves on as
 * frames are stepped, so the tests check both what is true right after a call and what is true
 * some frames later. The manager's registry, its layers, its count of running commands and the
 * number of live test panels together show whether a request left something behind. Panel classes
 * are mapped to ids by static providers, which a test that registers them has to remove again.
 */
#include <gtest/gtest.h>

#include "tests/framework/ui/UiFixture.h"

namespace {

using Movra::UI::PanelCommandPtr;
using Movra::UI::UIPanel;
using UiTest::Note;
using UiTest::TestPanel;

// Records the manager's show and hide events in the order they are raised, so a test can check
// their order as well as their number.
struct UIManagerTest : UiTest::UiFixture {
    std::vector<std::string> events;
    UIManagerTest() {
        // Add returns a handle that would be dropped at the end of the statement; Release lets go
        // of it so the subscription stays in place for the whole test.
        manager->EventPanelShow.Add([this](UIPanel*) { events.push_back("show"); }).Release();
        manager->EventPanelHide.Add([this](UIPanel*) { events.push_back("hide"); }).Release();
    }
    // Tracks completion of a command.
    static std::shared_ptr<int> Result(const PanelCommandPtr& command) {
        // The value is -1 while the command runs, then 1 for success or 0 for failure or
        // cancellation. The callback holds its own shared pointer, so the number stays valid
        // whichever of the command and the test lets go first.
        auto result = std::make_shared<int>(-1);
        command->Completed.Add([result](Movra::Core::Commands::ICommand&, bool ok) { *result = ok ? 1 : 0; }).Release();
        return result;
    }
};

TEST_F(UIManagerTest, ShowTwiceInOneFrameReturnsTheSameCommandAndDropsTheSecondData) {
    AddPanel("p");
    int firstCallbacks = 0, secondCallbacks = 0;
    auto first = manager->ShowPanel("p", std::make_shared<Note>("first"), nullptr, [&](UIPanel*) { ++firstCallbacks; });
    auto second = manager->ShowPanel("p", std::make_shared<Note>("second"), nullptr, [&](UIPanel*) { ++secondCallbacks; });
    // While a show of the id is in progress, another show returns the running command. The second
    // call's data and callback are dropped, not queued, hence "first", one callback and one load
    // below.
    EXPECT_EQ(first, second);
    ASSERT_GT(FramesUntil([&] { return first->IsCompleted(); }), 0);
    auto* panel = dynamic_cast<TestPanel*>(Registered("p"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(std::static_pointer_cast<Note>(panel->BaseData)->text, "first");
    EXPECT_EQ(firstCallbacks, 1);
    EXPECT_EQ(secondCallbacks, 0);
    EXPECT_EQ(assets->loads["p"], 1);
    EXPECT_EQ(events, (std::vector<std::string>{"show"}));
}

TEST_F(UIManagerTest, ShowingAShownPanelUpdatesItOnTheNextFrameWithoutAShowCallback) {
    AddPanel("p");
    auto show = manager->ShowPanel("p");
    ASSERT_GT(FramesUntil([&] { return show->IsCompleted(); }), 0);
    auto* panel = dynamic_cast<TestPanel*>(Registered("p"));
    ASSERT_NE(panel, nullptr);
    int callbacks = 0;
    auto update = manager->ShowPanel("p", std::make_shared<Note>("new"), nullptr, [&](UIPanel*) { ++callbacks; });
    // For a panel that is already shown, the same ShowPanel call yields an update command. It
    // keeps the instance, swaps its data and runs neither the show callback nor the show event.
    EXPECT_NE(std::dynamic_pointer_cast<Movra::UI::UpdatePanelCommand>(update), nullptr);
    EXPECT_EQ(panel->calls.back(), "Initialize");  // not yet: next frame
    Frames(1);
    EXPECT_EQ(panel->calls.back(), "UpdatePanel");
    EXPECT_EQ(std::static_pointer_cast<Note>(panel->BaseData)->text, "new");
    EXPECT_EQ(Registered("p"), panel);  // the same instance
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(events, (std::vector<std::string>{"show"}));
}

TEST_F(UIManagerTest, HidingWhileTheShowIsLoadingCancelsItAndLeavesNothing) {
    AddPanel("p", 1, /*manual=*/true);
    int showCallbacks = 0, hideCallbacks = 0;
    // The id is manual, so its load stays open until CompletePending and the show cannot finish by
    // itself.
    auto show = manager->ShowPanel("p", nullptr, nullptr, [&](UIPanel*) { ++showCallbacks; });
    auto result = Result(show);
    Frames(3);  // started, asset still loading
    EXPECT_EQ(assets->loads["p"], 1);
    manager->HidePanel("p", [&](UIPanel*) { ++hideCallbacks; });
    // The cancellation takes effect within the HidePanel call: the result is already 0 and no
    // command is left before another frame runs.
    EXPECT_EQ(*result, 0);
    EXPECT_EQ(manager->CommandsInProgress(), 0u);
    // The load now succeeds after its show was cancelled. The late result must create no panel and
    // no layer, so the frames that follow give a wrong reaction time to appear.
    assets->CompletePending("p");
    Frames(5);
    EXPECT_EQ(Registered("p"), nullptr);
    EXPECT_EQ(TestPanel::alive, 0);
    EXPECT_EQ(manager->LayerCount(), 0u);
    // Both counters only go up, so a sum of 0 means that neither callback ran.
    EXPECT_EQ(showCallbacks + hideCallbacks, 0);
    EXPECT_TRUE(events.empty());
    // A later show starts afresh instead of returning the cancelled command.
    auto again = manager->ShowPanel("p");
    // The old command is still held by `show`, so a new one cannot have the same address and the
    // comparison is meaningful.
    EXPECT_NE(again, show);
}

TEST_F(UIManagerTest, PanelsOfOneOrderShareALayerThatGoesWithTheLastOfThem) {
    AddPanel("a", 3);
    AddPanel("b", 3);
    AddPanel("top", 7);
    auto a = manager->ShowPanel("a");
    auto b = manager->ShowPanel("b");
    auto top = manager->ShowPanel("top");
    ASSERT_GT(FramesUntil([&] { return a->IsCompleted() && b->IsCompleted() && top->IsCompleted(); }), 0);
    // Three panels with orders 3, 3 and 7 need two layers, and the layer of order 3 holds two
    // panels.
    EXPECT_EQ(manager->LayerCount(), 2u);
    Movra::UI::PanelLayer* shared = manager->FindLayer(3);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->PanelCount(), 2u);
    EXPECT_EQ(shared->Canvas()->sortingOrder, 3);
    EXPECT_EQ(shared->GetGameObject()->Name(), "Layer_3");
    EXPECT_EQ(Registered("a")->Canvas.Get(), shared->Canvas());
    Engine::Ref<Movra::UI::PanelLayer> layerRef(shared);

    manager->HidePanel("a");
    ASSERT_GT(FramesUntil([&] { return !Registered("a"); }), 0);
    // Destruction comes after the panel leaves the registry. The extra frames let it happen, so
    // the layer is seen to survive the loss of one of its two panels.
    Frames(2);
    EXPECT_TRUE(layerRef);
    EXPECT_EQ(manager->FindLayer(3), shared);
    manager->HidePanel("b");
    ASSERT_GT(FramesUntil([&] { return !Registered("b"); }), 0);
    Frames(2);
    EXPECT_FALSE(layerRef);
    EXPECT_EQ(manager->FindLayer(3), nullptr);
    // Only the layer of order 7 is left, since "top" is never hidden; that is also why the events
    // end with two hides for three shows.
    EXPECT_EQ(manager->LayerCount(), 1u);
    EXPECT_EQ(events, (std::vector<std::string>{"show", "show", "show", "hide", "hide"}));
}

TEST_F(UIManagerTest, APanelAssetThatFailsToLoadCompletesTheShowWithFailure) {
    UiTest::FakePanelAssets::Recipe recipe;
    recipe.fail = true;
    assets->Add("broken", recipe);
    Engine::LogCapture capture;
    auto show = manager->ShowPanel("broken");
    auto result = Result(show);
    ASSERT_GT(FramesUntil([&] { return show->IsCompleted(); }, 10), 0);
    EXPECT_EQ(*result, 0);
    // The manager puts "Panel broken failed to load: " before the error text that the fake
    // provider passes to Finish.
    EXPECT_TRUE(capture.Contains(Engine::LogLevel::Error, "Panel broken failed to load: no asset with id broken"));
    EXPECT_EQ(manager->CommandsInProgress(), 0u);
    EXPECT_EQ(Registered("broken"), nullptr);
    EXPECT_EQ(manager->LayerCount(), 0u);
    EXPECT_NE(manager->ShowPanel("broken"), show);  // not stuck in progress
}

TEST_F(UIManagerTest, UnknownPanelClassFailsTheLookupAndTheShow) {
    // The capture has to exist before the call: an unknown class is logged and its command
    // completed within ShowPanel, without a frame.
    Engine::LogCapture capture;
    auto show = manager->ShowPanel<TestPanel>();
    EXPECT_TRUE(show->IsCompleted());
    EXPECT_TRUE(capture.Contains(Engine::LogLevel::Error, "Panel UiTest.TestPanel is not in the panel registry"));
}

// Shows P, starts hiding it slowly, shows P again: the new instance must stay
// registered when the old instance's hide completes.
TEST_F(UIManagerTest, AHideCompletionRemovesOnlyTheInstanceItHid) {
    // The hide runs at a quarter speed and the show at full speed. A 0.3 s clip would take 0.3 /
    // 0.25 = 1.2 s, or 72 frames, against 18, which leaves time to show the panel again before the
    // hide ends.
    AddSlowHidingPanel("p");
    auto show = manager->ShowPanel("p");
    ASSERT_GT(FramesUntil([&] { return show->IsCompleted(); }), 0);
    UIPanel* first = Registered("p");
    Engine::Ref<UIPanel> firstRef(first);
    int hidden = 0;
    manager->HidePanel("p", [&](UIPanel* p) {
        EXPECT_EQ(p, first);
        ++hidden;
    });
    Frames(3);
    // A hiding panel is still alive here, and showing the id again must create a second instance
    // instead of reviving this one.
    ASSERT_EQ(first->State, UIPanel::PanelState::Hiding);
    auto again = manager->ShowPanel("p");
    ASSERT_GT(FramesUntil([&] { return again->IsCompleted(); }), 0);
    UIPanel* second = Registered("p");
    ASSERT_NE(second, first);
    // The old hide ends only now, with the second instance already registered under the same id.
    // Clearing the entry by id alone would remove the wrong panel.
    ASSERT_GT(FramesUntil([&] { return hidden == 1; }), 0);
    Frames(2);
    EXPECT_FALSE(firstRef);
    EXPECT_EQ(Registered("p"), second);
    EXPECT_EQ(second->State, UIPanel::PanelState::Show);
    EXPECT_EQ(manager->FindLayer(1)->PanelCount(), 1u);
}

// The manager going away cancels a hide in progress; the cancelled hide must
// let go of the frame loop instead of polling a destroyed panel for ever.
TEST_F(UIManagerTest, AHideCancelledByTheManagerGoingAwayStopsPolling) {
    AddSlowHidingPanel("p");
    auto show = manager->ShowPanel("p");
    ASSERT_GT(FramesUntil([&] { return show->IsCompleted(); }), 0);
    // A weak pointer, because the test must not keep the command alive itself: its expiry below
    // shows that the frame loop and the manager have both let go of it.
    std::weak_ptr<Movra::Core::Commands::ICommand> hide;
    auto handle = container.Signals().Subscribe<Movra::UI::StartHidePanelSignal>(
        [&](Movra::UI::StartHidePanelSignal& s) { hide = s.Command; });
    manager->HidePanel("p");
    container.Signals().Unsubscribe<Movra::UI::StartHidePanelSignal>(handle);
    Frames(3);
    // The panel stays registered while it hides and leaves the registry when the hide completes.
    ASSERT_EQ(Registered("p")->State, UIPanel::PanelState::Hiding);
    ASSERT_FALSE(hide.expired());

    Engine::LogCapture log;
    world.DestroyImmediate(manager->GetGameObject());
    // The manager is a component of the destroyed object, so the fixture's pointer must not be
    // used after this.
    manager = nullptr;
    Frames(5);
    EXPECT_EQ(TestPanel::alive, 0);
    EXPECT_TRUE(hide.expired());
    // The streamed text is evaluated only if the check fails, so front() is not called on an empty
    // list.
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u) << log.Messages(Engine::LogLevel::Error).front();
}

TEST_F(UIManagerTest, ChangePanelHidesTheOldOnceTheNewHasLoadedAndRegistersTheNew) {
    AddPanel("old");
    AddPanel("new", 2);
    auto show = manager->ShowPanel("old");
    ASSERT_GT(FramesUntil([&] { return show->IsCompleted(); }), 0);
    UIPanel* changed = nullptr;
    manager->EventPanelChange.Add([&](UIPanel* p) { changed = p; }).Release();
    UIPanel* old = Registered("old");
    manager->ChangePanelById("old", "new", nullptr, nullptr, nullptr, false);
    ASSERT_GT(FramesUntil([&] { return changed != nullptr; }), 0);
    // The change event carries the outgoing panel. By then the old id is unregistered and the new
    // one registered; the pointer is compared by address only, as the old panel may already be
    // gone.
    EXPECT_EQ(changed, old);
    EXPECT_EQ(Registered("old"), nullptr);
    ASSERT_NE(Registered("new"), nullptr);
    Frames(3);
    EXPECT_EQ(TestPanel::alive, 1);
    manager->HidePanel("new");
    ASSERT_GT(FramesUntil([&] { return TestPanel::alive == 0; }), 0);
}

TEST_F(UIManagerTest, StartHideSignalCarriesThePanelAndItsCommand) {
    AddPanel("p");
    auto show = manager->ShowPanel("p");
    ASSERT_GT(FramesUntil([&] { return show->IsCompleted(); }), 0);
    Movra::UI::StartHidePanelSignal seen;
    auto handle = container.Signals().Subscribe<Movra::UI::StartHidePanelSignal>(
        [&](Movra::UI::StartHidePanelSignal& s) { seen = s; });
    manager->HidePanel("p");
    // The signal is sent within HidePanel, so `seen` is filled without stepping a frame and the
    // panel is still registered.
    EXPECT_EQ(seen.Panel, Registered("p"));
    EXPECT_NE(std::dynamic_pointer_cast<Movra::UI::HidePanelCommand>(seen.Command), nullptr);
    manager->HidePanel("p");  // ignored while hiding
    EXPECT_EQ(manager->CommandsInProgress(), 1u);
    container.Signals().Unsubscribe<Movra::UI::StartHidePanelSignal>(handle);
}

// UpdatePanel<T> finds the panel by T's registry id.
struct TypedUpdateTest : UIManagerTest {
    // Static because the provider list is given the map's address, which must stay valid until
    // Unregister.
    static inline const Movra::UI::PanelGuidMap panels = {{"UiTest.TestPanel", "p"}};
    TypedUpdateTest() {
        Movra::UI::UIPanelsGuidProviders::Register("TypedUpdateTest", &panels);
        // The base fixture has already run Setup, before this provider existed; only a second
        // Setup makes TestPanel resolve to "p".
        manager->Setup(container, assets);  // rebuilds the registry
        AddPanel("p");
    }
    // Providers are static state. Left in place, this one would replace the default registry in
    // later tests and make TestPanel a known class there.
    ~TypedUpdateTest() override { Movra::UI::UIPanelsGuidProviders::Unregister("TypedUpdateTest"); }
};

TEST_F(TypedUpdateTest, UpdatePanelReachesTheRegisteredPanelOnTheNextFrame) {
    ASSERT_EQ(manager->GetGuidByPanelType<TestPanel>(), "p");
    auto show = manager->ShowPanel<TestPanel>(std::make_shared<Note>("first"));
    ASSERT_GT(FramesUntil([&] { return show->IsCompleted(); }), 0);
    auto* panel = dynamic_cast<TestPanel*>(Registered("p"));
    ASSERT_NE(panel, nullptr);
    manager->UpdatePanel<TestPanel>(std::make_shared<Note>("second"));
    EXPECT_EQ(std::static_pointer_cast<Note>(panel->BaseData)->text, "first");  // not before the next frame
    Frames(1);
    EXPECT_EQ(std::static_pointer_cast<Note>(panel->BaseData)->text, "second");
    EXPECT_EQ(panel->calls, (std::vector<std::string>{"Initialize", "UpdatePanel"}));
    EXPECT_EQ(Registered("p"), panel);
    EXPECT_EQ(events, (std::vector<std::string>{"show"}));  // an update raises no show
}

TEST_F(TypedUpdateTest, UpdatePanelWithoutARegisteredPanelDoesNothing) {
    manager->UpdatePanel<TestPanel>(std::make_shared<Note>("lost"));  // never shown
    auto show = manager->ShowPanel<TestPanel>(std::make_shared<Note>("first"));
    manager->UpdatePanel<TestPanel>(std::make_shared<Note>("early"));  // still loading: not registered
    ASSERT_GT(FramesUntil([&] { return show->IsCompleted(); }), 0);
    // Neither early update may be stored and applied later; the extra frames give such an update
    // time to arrive before the data is checked.
    Frames(2);
    auto* panel = dynamic_cast<TestPanel*>(Registered("p"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(std::static_pointer_cast<Note>(panel->BaseData)->text, "first");
    EXPECT_EQ(panel->calls, (std::vector<std::string>{"Initialize"}));
    EXPECT_EQ(assets->loads["p"], 1);
}

TEST_F(UIManagerTest, LoadPanelReportsTheLoadOnALaterFrameWithoutShowingAnything) {
    AddPanel("good");
    UiTest::FakePanelAssets::Recipe failing;
    failing.fail = true;
    assets->Add("bad", failing);
    struct Case {
        const char* id;
        int expected;
        size_t errors;
    };
    for (const Case& c : {Case{"good", 1, 0}, Case{"bad", 0, 1}, Case{"unknown", 0, 1}}) {
        // One capture for each case, so the error counts do not add up across the loop.
        Engine::LogCapture log;
        int result = -1;
        manager->LoadPanel(c.id, [&](bool ok) { result = ok ? 1 : 0; });
        EXPECT_EQ(result, -1) << c.id << ": answered within the call";
        // The outcome of the wait is not checked here: if no answer comes within the limit, result
        // is still -1 and the next check fails.
        FramesUntil([&] { return result >= 0; }, 10);
        EXPECT_EQ(result, c.expected) << c.id;
        EXPECT_EQ(log.Count(Engine::LogLevel::Error), c.errors) << c.id;
        EXPECT_EQ(Registered(c.id), nullptr) << c.id;
    }
    EXPECT_EQ(TestPanel::alive, 0);
    EXPECT_EQ(manager->LayerCount(), 0u);
    EXPECT_EQ(manager->CommandsInProgress(), 0u);
    EXPECT_TRUE(events.empty());
}

TEST_F(UIManagerTest, RegistryTakesTheFirstProviderThatNamesAClassAndFallsBackToTheDefault) {
    // With no provider registered, the registry falls back to the framework's own map, so this
    // check must come before the two Register calls.
    EXPECT_EQ(Movra::UI::BuildPanelRegistry().at("Meta.UI.MessageBoards.LoadingPanel"),
              Meta::UI::UIPanels::Panels.front().second);
    static const Movra::UI::PanelGuidMap first = {{"X.Panel", "11111111111111111111111111111111"}};
    static const Movra::UI::PanelGuidMap second = {{"X.Panel", "22222222222222222222222222222222"},
                                                   {"Y.Panel", "33333333333333333333333333333333"}};
    Movra::UI::UIPanelsGuidProviders::Register("First", &first);
    Movra::UI::UIPanelsGuidProviders::Register("Second", &second);
    auto registry = Movra::UI::BuildPanelRegistry();
    // The registry is a copy, so the providers can go before the checks. at() throws on a missing
    // key, and an exception there would otherwise leave them registered for later tests.
    Movra::UI::UIPanelsGuidProviders::Unregister("First");
    Movra::UI::UIPanelsGuidProviders::Unregister("Second");
    // X.Panel is in both maps and keeps the id from First, while Y.Panel is still taken from
    // Second: the maps are merged class by class.
    EXPECT_EQ(registry.at("X.Panel"), "11111111111111111111111111111111");
    EXPECT_EQ(registry.at("Y.Panel"), "33333333333333333333333333333333");
    EXPECT_EQ(registry.count("Meta.UI.MessageBoards.LoadingPanel"), 0u);  // providers replace the default
}

}  // namespace
