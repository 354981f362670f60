/*
 * Drives UI panels frame by frame and checks what they do and when: when the loading visual
 * appears, when a notification starts to hide, when an animated part begins. The loading,
 * notification and board fixtures register a build recipe under an id; ShowPanel then has the
 * manager build that panel, and the tests read its wired fields or the signals it causes. The
 * animation tests put a panel on an object by hand and call its methods directly. Shows and hides
 * advance as frames run, so a typical test makes a call, runs frames until a condition holds, then
 * compares times or states.
 */
#include <gtest/gtest.h>

#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "framework/ui/CoreUIConfig.h"
#include "framework/ui/LoadingPanel.h"
#include "framework/ui/MessageBoards.h"
#include "framework/ui/Widgets.h"
#include "tests/framework/ui/UiFixture.h"

namespace {

namespace MB = Movra::Modules::Core::UI::MessageBoards;
using Meta::UI::MessageBoards::LoadingPanel;
using Movra::UI::UIPanel;

struct PanelBehaviourTest : UiTest::UiFixture {
    // Unscaled time, so the measured delays do not depend on a time scale.
    double Now() const { return Engine::Time::unscaledTime; }
};

// ---- loading panel ------------------------------------------------------------

struct LoadingPanelTest : PanelBehaviourTest {
    // Takes the fixture's container, which already exists here because a base class is constructed
    // before the members.
    Movra::UI::UILoadingAwaiter awaiter{container};
    std::vector<double> visualShow, visualHide;
    LoadingPanelTest() {
        UiTest::FakePanelAssets::Recipe recipe;
        recipe.build = [](Engine::GameObject* root) {
            auto* bg = root->AddComponent<Engine::UI::Image>();
            Engine::GameObject* spinner = Engine::UI::CreateUIObject("Spinner", root);
            auto* panel = root->AddComponent<LoadingPanel>();
            panel->m_bgImage = bg;
            panel->m_loadingTransform = spinner->GetTransform();
            return panel;
        };
        assets->Add("loading", recipe);
        // Release keeps the handler connected once the temporary returned by Add is gone. Each
        // handler stores a time, so a test can check both how often and when the visual changed.
        awaiter.LoadingVisualShow.Add([this] { visualShow.push_back(Now()); }).Release();
        awaiter.LoadingVisualHide.Add([this] { visualHide.push_back(Now()); }).Release();
    }
    // Asks for the panel and runs frames until the awaiter reports it as current. shownAt is that
    // moment, not the moment of the ShowPanel call, and the delays in the tests count from it. The
    // result is null if the panel never becomes current, hence the ASSERT_NE in the callers.
    LoadingPanel* Show(double& shownAt) {
        manager->ShowPanel("loading");
        LoadingPanel* panel = nullptr;
        FramesUntil([&] { return (panel = dynamic_cast<LoadingPanel*>(awaiter.Current())) != nullptr; });
        shownAt = Now();
        return panel;
    }
};

TEST_F(LoadingPanelTest, AShortTransitionNeverShowsTheVisualNorMakesAnyoneWait) {
    double start = 0;
    LoadingPanel* panel = Show(start);
    ASSERT_NE(panel, nullptr);
    // 0.3 s is half of the 0.6 s after which the visual appears in the long case below.
    FramesUntil([&] { return Now() - start >= 0.3; });
    int called = 0;
    awaiter.Wait([&] { ++called; });
    // No frame runs between Wait and this check: with no visual up, the callback has to run inside
    // the Wait call itself.
    EXPECT_EQ(called, 1);
    manager->HidePanel("loading");
    // At 60 frames a second this is 1.5 s, long enough for a visual still scheduled for 0.6 s to
    // give itself away.
    Frames(90);
    EXPECT_TRUE(visualShow.empty());
    EXPECT_TRUE(visualHide.empty());
    EXPECT_EQ(awaiter.Current(), nullptr);
}

TEST_F(LoadingPanelTest, ALongTransitionShowsTheVisualAndHoldsItForTheMinimumDuration) {
    double start = 0;
    LoadingPanel* panel = Show(start);
    ASSERT_NE(panel, nullptr);
    std::vector<double> waited;
    double canHideAt = -1;
    bool asked = false;
    // Runs the full 2 s instead of stopping at the first event, so a second visual or a repeated
    // callback would show up in the size checks below.
    FramesUntil([&] {
        // Wait is called once, in the first frame in which the visual is up, so its callback has
        // to sit out the minimum duration.
        if (panel->ShowLoading() && !asked) {
            asked = true;
            awaiter.Wait([&] { waited.push_back(Now()); });
        }
        // CanHide counts only while the visual is up; a true value from before that would be
        // mistaken for the end of the hold.
        if (canHideAt < 0 && panel->ShowLoading() && panel->CanHide().Value()) canHideAt = Now();
        return Now() - start >= 2.0;
    });
    ASSERT_EQ(visualShow.size(), 1u);
    EXPECT_NEAR(visualShow[0] - start, 0.6, 0.02);
    // The visual appears at 0.6 s and may go at 1.0 s, which makes the minimum hold 0.4 s. The
    // waiting callback below is released at the same moment.
    EXPECT_NEAR(canHideAt - start, 1.0, 0.02);
    ASSERT_EQ(waited.size(), 1u);
    EXPECT_NEAR(waited[0] - start, 1.0, 0.02);
    EXPECT_FLOAT_EQ(panel->m_bgImage->color.a, 1.0f);
    manager->HidePanel("loading");
    Frames(5);
    EXPECT_EQ(visualHide.size(), 1u);
}

// ---- notification ---------------------------------------------------------------

struct NotificationTest : PanelBehaviourTest {
    // The panel gets a message text and no animators, so no animated part adds to the times
    // measured in the tests.
    NotificationTest() {
        UiTest::FakePanelAssets::Recipe recipe;
        recipe.build = [](Engine::GameObject* root) {
            auto* panel = root->AddComponent<MB::NotificationPopupPanel>();
            panel->m_message = Engine::UI::CreateUIObject("Message", root)->AddComponent<Engine::UI::Text>();
            return panel;
        };
        assets->Add("note", recipe);
    }
};

// The update comes 1.5 s into a life of 2 s. Without a restart the hide would start about 0.5 s
// after the update; with it, 2 s after.
TEST_F(NotificationTest, ItsLifeTimeRestartsWhenItIsUpdated) {
    double hideStartedAt = -1;
    // The signal marks the start of the hide, which is the moment the life time ends, rather than
    // the later removal of the panel.
    container.Signals().Subscribe<Movra::UI::HidePanelSignal>(
        [&](Movra::UI::HidePanelSignal&) { hideStartedAt = Now(); }).Release();
    manager->ShowPanel("note", std::make_shared<MB::NotificationPopupPanelData>("first"));
    auto* panel = static_cast<MB::NotificationPopupPanel*>(nullptr);
    FramesUntil([&] { return (panel = manager->TryGetPanel<MB::NotificationPopupPanel>("note")) != nullptr; });
    ASSERT_NE(panel, nullptr);
    const double shownAt = Now();
    FramesUntil([&] { return Now() - shownAt >= 1.5; });
    // The id is already on screen, so this call updates the existing panel: the text is read below
    // through the pointer obtained before it.
    manager->ShowPanel("note", std::make_shared<MB::NotificationPopupPanelData>("second"));
    Frames(1);
    const double updatedAt = Now();
    EXPECT_EQ(panel->m_message->text, "second");
    // 300 frames are 5 s at 60 a second, well above the 2 s expected, so a hide that never starts
    // ends the loop and fails the check below.
    FramesUntil([&] { return hideStartedAt >= 0; }, 300);
    EXPECT_NEAR(hideStartedAt - updatedAt, 2.0, 0.05);
}

// The manager goes while the notification is still showing (built, not yet
// registered): its life-time routine must not outlive the destroyed panel.
TEST_F(NotificationTest, ItsLifeTimeEndsWithThePanelWhenTheManagerGoesDuringTheShow) {
    UiTest::FakePanelAssets::Recipe recipe;
    recipe.build = [](Engine::GameObject* root) {
        auto* panel = root->AddComponent<MB::NotificationPopupPanel>();
        // The slow show speed keeps the panel in its show long enough for the manager to be
        // destroyed in the middle of it.
        panel->m_animators.push_back(UiTest::AddAnimatedPart(root, /*showSpeed=*/0.25f));
        return panel;
    };
    assets->Add("slow note", recipe);
    auto show = manager->ShowPanel("slow note", std::make_shared<MB::NotificationPopupPanelData>("first"));
    // The layer appears once the panel has been built, while the show command is still open; the
    // next check confirms that.
    ASSERT_GT(FramesUntil([&] { return manager->FindLayer(1) != nullptr; }), 0);
    ASSERT_FALSE(show->IsCompleted());
    // The panel is taken from the command because it is not registered yet. A Ref reads as empty
    // once its object is destroyed, so it can be tested after the panel has gone, unlike a raw
    // pointer.
    Engine::Ref<UIPanel> built(show->Panel.Get());
    ASSERT_TRUE(built);
    world.DestroyImmediate(manager->GetGameObject());
    // The fixture's pointer would otherwise be left dangling after the line above.
    manager = nullptr;
    EXPECT_FALSE(built);
    Frames(5);  // a routine left running would touch the freed panel here
    EXPECT_FALSE(built);
}

// Without an application config the default is 2 s; with one, NotificationLifeTimeSeconds is used.
TEST_F(NotificationTest, ItsDefaultLifeTimeComesFromTheApplicationConfig) {
    EXPECT_FLOAT_EQ(MB::NotificationPopupPanelData("x").LifeTime(), 2.0f);
    auto config = std::make_shared<Movra::UI::CoreUIConfig>();
    config->NotificationLifeTimeSeconds = 3.5f;
    Movra::UI::CoreUIConfig::SetApplication(config);
    EXPECT_FLOAT_EQ(MB::NotificationPopupPanelData("x").LifeTime(), 3.5f);
    // The config is set through a static call and would outlive this test, so it is cleared again.
    // The checks above are EXPECTs, which do not return early and so cannot skip this line.
    Movra::UI::CoreUIConfig::SetApplication(nullptr);
}

// ---- confirmation and dialogue ----------------------------------------------------

struct BoardsTest : PanelBehaviourTest {
    // The confirm panel gets a real button, so a test can press it. The dialogue gets just its
    // three texts, which is enough to check labels and message.
    BoardsTest() {
        UiTest::FakePanelAssets::Recipe confirm;
        confirm.build = [](Engine::GameObject* root) {
            auto* message = Engine::UI::CreateUIObject("Message", root)->AddComponent<Engine::UI::Text>();
            Engine::GameObject* buttonObject = Engine::UI::CreateUIObject("Button", root);
            auto* button = buttonObject->AddComponent<Engine::UI::Button>();
            auto* label = Engine::UI::CreateUIObject("Label", buttonObject)->AddComponent<Engine::UI::Text>();
            label->text = "Sure";  // authored
            auto* panel = root->AddComponent<MB::ConfirmPopupPanel>();
            panel->m_message = message;
            panel->m_buttonName = label;
            panel->m_button = button;
            return panel;
        };
        assets->Add("confirm", confirm);
        UiTest::FakePanelAssets::Recipe dialogue;
        dialogue.build = [](Engine::GameObject* root) {
            auto* panel = root->AddComponent<MB::DialoguePopupPanel>();
            panel->m_message = Engine::UI::CreateUIObject("Message", root)->AddComponent<Engine::UI::Text>();
            panel->m_confirmButtonName = Engine::UI::CreateUIObject("Yes", root)->AddComponent<Engine::UI::Text>();
            panel->m_declineButtonName = Engine::UI::CreateUIObject("No", root)->AddComponent<Engine::UI::Text>();
            return panel;
        };
        assets->Add("dialogue", dialogue);
    }
    template <typename T>
    T* ShowAndWait(const std::string& id, Movra::UI::PanelDataPtr data) {
        // Waits for the show command to complete before the lookup, because a panel is not yet
        // registered while it is still showing.
        auto command = manager->ShowPanel(id, std::move(data));
        FramesUntil([&] { return command->IsCompleted(); });
        return manager->TryGetPanel<T>(id);
    }
};

TEST_F(BoardsTest, ButtonLabelsFollowTheButtonType) {
    struct Case {
        MB::UiMessageBoardButtonType type;
        const char* label;
    };
    // None leaves the authored "Sure" in place; the other types replace it with their own name.
    // ButtonDefaultName keeps returning the authored text even after the label has been
    // overwritten.
    for (const Case& c : {Case{MB::UiMessageBoardButtonType::None, "Sure"}, Case{MB::UiMessageBoardButtonType::Ok, "Ok"},
                          Case{MB::UiMessageBoardButtonType::No, "No"},
                          Case{MB::UiMessageBoardButtonType::Confirm, "Confirm"},
                          Case{MB::UiMessageBoardButtonType::Exit, "Exit"}}) {
        auto* panel = ShowAndWait<MB::ConfirmPopupPanel>(
            "confirm", std::make_shared<MB::ConfirmPopupPanelData>("hello", MB::UiMessageBoardButton(c.type, nullptr)));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->m_buttonName->text, c.label);
        EXPECT_EQ(panel->m_message->text, "hello");
        EXPECT_EQ(panel->ButtonDefaultName(), "Sure");
        manager->HidePanel("confirm");
        // The panel must be gone before the next round. ShowPanel on an id still on screen is an
        // update, and for the dialogue below an update leaves the button labels alone.
        FramesUntil([&] { return !manager->TryGetPanel("confirm"); });
    }
}

TEST_F(BoardsTest, AButtonPressRunsItsActionBeforeTheHideStarts) {
    std::vector<std::string> order;
    container.Signals().Subscribe<Movra::UI::HidePanelSignal>([&](Movra::UI::HidePanelSignal&) { order.push_back("hide"); }).Release();
    auto* panel = ShowAndWait<MB::ConfirmPopupPanel>(
        "confirm", std::make_shared<MB::ConfirmPopupPanelData>(
                       "m", MB::UiMessageBoardButton(MB::UiMessageBoardButtonType::Ok, [&] { order.push_back("action"); })));
    ASSERT_NE(panel, nullptr);
    // The press alone has to bring the panel down, as the test never calls HidePanel. Both
    // handlers append to one list, so the list gives their order.
    panel->m_button->onClick.Invoke();
    FramesUntil([&] { return !manager->TryGetPanel("confirm"); });
    EXPECT_EQ(order, (std::vector<std::string>{"action", "hide"}));
}

// The second data carries other button types on purpose: the labels must still read Confirm and
// No, while the message changes.
TEST_F(BoardsTest, UpdatingAShownDialogueChangesOnlyItsMessage) {
    using B = MB::UiMessageBoardButton;
    auto* panel = ShowAndWait<MB::DialoguePopupPanel>(
        "dialogue", std::make_shared<MB::DialoguePopupPanelData>("first", B(MB::UiMessageBoardButtonType::Confirm, nullptr),
                                                                 B(MB::UiMessageBoardButtonType::No, nullptr)));
    ASSERT_NE(panel, nullptr);
    manager->ShowPanel("dialogue",
                       std::make_shared<MB::DialoguePopupPanelData>("second", B(MB::UiMessageBoardButtonType::Ok, nullptr),
                                                                    B(MB::UiMessageBoardButtonType::Exit, nullptr)));
    Frames(1);
    EXPECT_EQ(panel->m_message->text, "second");
    EXPECT_EQ(panel->m_confirmButtonName->text, "Confirm");
    EXPECT_EQ(panel->m_declineButtonName->text, "No");
}

TEST_F(BoardsTest, DataOfAnotherKindIsAnInvalidCast) {
    // Created before the show so that the error logged during it is captured.
    Engine::LogCapture capture;
    auto* panel = ShowAndWait<MB::ConfirmPopupPanel>("confirm", std::make_shared<MB::NotificationPopupPanelData>("x"));
    ASSERT_NE(panel, nullptr);
    // The mismatched data is dropped, yet the panel is still shown; the cost is one logged error.
    EXPECT_EQ(panel->Data(), nullptr);
    EXPECT_EQ(capture.Count(Engine::LogLevel::Error), 1u);
}

// ---- panel animation ------------------------------------------------------------

struct AnimationTest : PanelBehaviourTest {
    Engine::GameObject* root = Engine::UI::CreateUIObject("Panel", nullptr);
    // Relies on root being declared first, since members are initialised in declaration order.
    UiTest::TestPanel* panel = root->AddComponent<UiTest::TestPanel>();
    // The manager does not create this panel, so the services are handed over here.
    AnimationTest() { panel->SetServices(manager, &container.Signals()); }
};

TEST_F(AnimationTest, DelayedPartsStartWhenTheirDelayIsReachedAndShowWaitsForAll) {
    panel->m_animators.push_back(UiTest::AddAnimatedPart(root));
    panel->m_animators.push_back(UiTest::AddAnimatedPart(root));
    panel->m_animators[1].m_showConfig.m_delay = 0.3f;
    panel->Initialize(nullptr);
    panel->ShowPanel(false);
    EXPECT_EQ(panel->State, UIPanel::PanelState::Showing);
    auto* second = panel->m_animators[1].m_animator.Get();
    const double start = Now();
    double secondStarted = -1;
    FramesUntil([&] {
        // Leaving the idle state marks the start of the part. The first such frame is kept.
        if (secondStarted < 0 && !second->GetCurrentStateInfo(0).IsName("ui_panel_anim_idle")) secondStarted = Now();
        return panel->State == UIPanel::PanelState::Show;
    });
    // Accepts a start from about 0.299 s to 0.334 s: the delay itself up to two frames late, as a
    // delay can only be noticed on a frame.
    EXPECT_NEAR(secondStarted - start, 0.3 + 1.0 / 60, 1.0 / 60 + 1e-3);
    EXPECT_TRUE(panel->m_animators[0].IsShow());
    EXPECT_TRUE(panel->m_animators[1].IsShow());
    EXPECT_GE(Now() - start, 0.6);
}

TEST_F(AnimationTest, InstantShowPlaysAtSpeedZeroWithUseInstance) {
    panel->m_animators.push_back(UiTest::AddAnimatedPart(root));
    panel->Initialize(nullptr);
    // At speed 0 the animation does not advance, so reaching Show within the five frames allowed
    // below cannot depend on playing it through.
    panel->ShowPanel(true);
    auto* animator = panel->m_animators[0].m_animator.Get();
    EXPECT_EQ(animator->speed, 0.0f);
    EXPECT_TRUE(animator->GetBool("use_instance"));
    EXPECT_GT(FramesUntil([&] { return panel->State == UIPanel::PanelState::Show; }, 5), 0);
}

TEST_F(AnimationTest, SpeedsNotAboveZeroPlayAtOneHundredth) {
    Movra::UI::UIPanelAnimator::Config config;
    // Zero would freeze the animation and a negative speed would run it backwards; both become
    // 0.01, while 2.0 passes unchanged.
    for (float speed : {0.0f, -2.0f}) {
        config.m_speed = speed;
        EXPECT_FLOAT_EQ(Movra::UI::UIPanelAnimator::SpeedFor(config, false), 0.01f);
    }
    config.m_speed = 2.0f;
    EXPECT_FLOAT_EQ(Movra::UI::UIPanelAnimator::SpeedFor(config, false), 2.0f);
}

TEST_F(AnimationTest, HidingDuringTheShowReplacesTheShowRoutine) {
    panel->m_animators.push_back(UiTest::AddAnimatedPart(root));
    panel->m_animators[0].m_hideConfig.m_delay = 0.2f;
    panel->Initialize(nullptr);
    panel->ShowPanel(false);
    // Six frames are 0.1 s at 60 a second, so the hide is meant to arrive while the show is still
    // running.
    Frames(6);
    panel->HidePanel(false);
    const double hideAt = Now();
    EXPECT_EQ(panel->State, UIPanel::PanelState::Hiding);
    double hideTriggered = -1;
    auto* animator = panel->m_animators[0].m_animator.Get();
    FramesUntil([&] {
        if (hideTriggered < 0 && animator->GetBool("play_hide")) hideTriggered = Now();
        return panel->State == UIPanel::PanelState::Hide;
    });
    EXPECT_NEAR(hideTriggered - hideAt, 0.2 + 1.0 / 60, 1.0 / 60 + 1e-3);  // counted from the hide call
    EXPECT_EQ(panel->State, UIPanel::PanelState::Hide);                   // the show never overrode it
}

// The first subscription is made before ShowPanel and belongs to the inactive stage, the second
// after it and belongs to the show stage. HidePanel empties the show stage at once, without a
// frame, so the stream still has the first observer until DeInitialize drops it.
TEST_F(AnimationTest, ShowStageSubscriptionsGoOnHideAndInactiveOnesOnDeInitialize) {
    Engine::Subject<int> stream;
    panel->Initialize(nullptr);
    panel->Subscribe(stream, [](const int&) {});
    panel->ShowPanel(false);
    panel->Subscribe(stream, [](const int&) {});
    EXPECT_TRUE(stream.HasObservers());
    panel->HidePanel(false);
    EXPECT_EQ(panel->SubscribersContainer.Count(
                  Movra::Core::SubscribersContainer::StageKey(Movra::Core::SubscriptionStage::Show)),
              0u);
    EXPECT_TRUE(stream.HasObservers());
    panel->DeInitialize();
    EXPECT_FALSE(stream.HasObservers());
    EXPECT_EQ(panel->CurrentSubscriptionStage, Movra::Core::SubscriptionStage::None);
}

// ---- safe area ------------------------------------------------------------------

TEST(UIScreenSafeAreaTest, OffsetsFollowTheSafeArea) {
    struct Case {
        Engine::Rect safe;
        Engine::Vector2 min, max;
    };
    // The screen is 1080 x 2400, so pixels scale by 1 across and by 1920 / 2400 = 0.8 upwards. A
    // safe height of 2320 leaves 80 pixels at the top, giving -64. In the third case the bottom
    // inset of 120 gives 96, and the right edge at 54 + 972 = 1026 gives -54.
    const Engine::Vector2 reference(1080, 1920);
    for (const Case& c : {Case{{0, 0, 1080, 2400}, {0, 0}, {0, 0}},
                          Case{{0, 0, 1080, 2320}, {0, 0}, {0, -64}},
                          Case{{54, 120, 972, 2160}, {54, 96}, {-54, -96}}}) {
        auto offsets = Movra::UI::UIScreenSafeArea::Compute(c.safe, 1080, 2400, reference, true, true, true, true);
        EXPECT_NEAR(offsets.min.x, c.min.x, 1e-3);
        EXPECT_NEAR(offsets.min.y, c.min.y, 1e-3);
        EXPECT_NEAR(offsets.max.x, c.max.x, 1e-3);
        EXPECT_NEAR(offsets.max.y, c.max.y, 1e-3);
    }
    // Same area as the second case, but the third flag is off: the top offset stays 0 instead of
    // -64.
    auto off = Movra::UI::UIScreenSafeArea::Compute({0, 0, 1080, 2320}, 1080, 2400, reference, true, true, false, true);
    EXPECT_EQ(off.max.y, 0.0f);
}

}  // namespace
