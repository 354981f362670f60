// Every panel the manager puts on screen stays reachable by a hide call:
// reshows during a hide, changes racing shows, and changes that fail.

#include <gtest/gtest.h>

#include "tests/framework/ui/UiFixture.h"

namespace {

using Movra::UI::UIPanel;
using UiTest::TestPanel;

struct PanelReachTest : UiTest::UiFixture {
    void ShowAndWait(const std::string& id) {
        auto show = manager->ShowPanel(id);
        ASSERT_GT(FramesUntil([&] { return show->IsCompleted(); }), 0) << id;
        ASSERT_NE(Registered(id), nullptr) << id;
    }
    // Nothing left: no instance, no registration, no layer, no command.
    void ExpectNothingLeft(const std::string& what) {
        EXPECT_EQ(TestPanel::alive, 0) << what;
        EXPECT_TRUE(manager->RegisteredPanels().empty()) << what;
        EXPECT_EQ(manager->LayerCount(), 0u) << what;
        EXPECT_EQ(manager->CommandsInProgress(), 0u) << what;
    }
};

// P shown, hidden slowly, shown again while the old instance still hides, then
// hidden again: at whichever point of the new show the second hide comes, it
// must take the new instance down too.
TEST_F(PanelReachTest, AHideAfterAReshowDuringAHideIsNeverLost) {
    enum class When { SameFrameAsTheReshow, WhileTheNewInstanceShows, AfterTheNewInstanceHasShown };
    for (When when : {When::SameFrameAsTheReshow, When::WhileTheNewInstanceShows, When::AfterTheNewInstanceHasShown}) {
        const std::string what = "case " + std::to_string(static_cast<int>(when));
        AddSlowHidingPanel("p");
        ShowAndWait("p");
        Engine::Ref<UIPanel> first(Registered("p"));
        manager->HidePanel("p");
        Frames(3);
        ASSERT_EQ(first->State, UIPanel::PanelState::Hiding) << what;
        auto again = manager->ShowPanel("p");
        if (when == When::WhileTheNewInstanceShows) {
            ASSERT_GT(FramesUntil([&] { return TestPanel::alive == 2; }), 0) << what;
            ASSERT_FALSE(again->IsCompleted()) << what;
        } else if (when == When::AfterTheNewInstanceHasShown) {
            ASSERT_GT(FramesUntil([&] { return again->IsCompleted(); }), 0) << what;
            ASSERT_TRUE(first) << what << ": the old hide should still run";
            ASSERT_NE(Registered("p"), first.Get()) << what;
        }
        int hidden = 0;
        manager->HidePanel("p", [&](UIPanel*) { ++hidden; });
        ASSERT_GT(FramesUntil([&] { return TestPanel::alive == 0; }), 0) << what;
        Frames(3);
        ExpectNothingLeft(what);
        // The hide callback runs only for an instance that had been registered.
        EXPECT_EQ(hidden, when == When::AfterTheNewInstanceHasShown ? 1 : 0) << what;
    }
}

// ChangePanel(old -> new) and ShowPanel(new) in one frame, in either order:
// one instance of the new panel, registered, and one hide takes it down.
TEST_F(PanelReachTest, AChangeAndAShowOfTheSameIdInOneFrameLeaveOneReachableInstance) {
    AddPanel("old");
    AddPanel("new", 2);
    for (bool changeFirst : {true, false}) {
        const std::string what = changeFirst ? "change, then show" : "show, then change";
        ShowAndWait("old");
        Movra::UI::PanelCommandPtr show;
        if (!changeFirst) show = manager->ShowPanel("new");
        manager->ChangePanelById("old", "new", nullptr, nullptr, nullptr, false);
        if (changeFirst) show = manager->ShowPanel("new");
        ASSERT_GT(FramesUntil([&] { return show->IsCompleted() && manager->CommandsInProgress() == 0; }), 0) << what;
        Frames(3);
        EXPECT_EQ(Registered("old"), nullptr) << what;
        ASSERT_NE(Registered("new"), nullptr) << what;
        EXPECT_EQ(TestPanel::alive, 1) << what;
        manager->HidePanel("new");
        ASSERT_GT(FramesUntil([&] { return TestPanel::alive == 0; }, 30), 0) << what << ": an orphan stayed up";
        Frames(3);
        ExpectNothingLeft(what);
    }
}

// A change whose new panel never shows (its asset fails to load, or a hide of
// the new id cancels it before it loads) leaves the old panel shown and
// registered, so a hide of the old id still takes it down.
TEST_F(PanelReachTest, AChangeThatNeverShowsItsNewPanelKeepsTheOldOneReachable) {
    AddPanel("old");
    AddPanel("slow", 2, /*manual=*/true);
    UiTest::FakePanelAssets::Recipe broken;
    broken.fail = true;
    assets->Add("broken", broken);
    struct Case {
        const char* newId;
        bool hideTheNewIdWhileLoading;
    };
    for (const Case& c : {Case{"broken", false}, Case{"slow", true}}) {
        ShowAndWait("old");
        UIPanel* old = Registered("old");
        int changes = 0, changeActions = 0;
        UIPanel* handed = old;
        auto connection = manager->EventPanelChange.Add([&](UIPanel*) { ++changes; });
        Engine::LogCapture log;
        manager->ChangePanelById("old", c.newId, nullptr, nullptr,
                                 [&](UIPanel* p) {
                                     ++changeActions;
                                     handed = p;
                                 },
                                 false);
        if (c.hideTheNewIdWhileLoading) {
            Frames(3);
            manager->HidePanel(c.newId);
            assets->CompletePending(c.newId);
        }
        ASSERT_GT(FramesUntil([&] { return manager->CommandsInProgress() == 0; }, 30), 0) << c.newId;
        Frames(3);
        EXPECT_EQ(changeActions, 1) << c.newId;
        EXPECT_EQ(handed, nullptr) << c.newId << ": the change has no new panel to hand over";
        EXPECT_EQ(changes, 0) << c.newId << ": nothing was changed";
        EXPECT_EQ(Registered("old"), old) << c.newId;
        EXPECT_EQ(old->State, UIPanel::PanelState::Show) << c.newId;
        EXPECT_EQ(Registered(c.newId), nullptr) << c.newId;
        EXPECT_EQ(TestPanel::alive, 1) << c.newId;
        manager->HidePanel("old");
        ASSERT_GT(FramesUntil([&] { return TestPanel::alive == 0; }, 30), 0) << c.newId << ": the old panel is out of reach";
        Frames(3);
        ExpectNothingLeft(c.newId);
    }
}

}  // namespace
