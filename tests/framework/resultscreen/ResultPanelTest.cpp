/*
 * Checks how the result panel leads its widgets through two queues that run side by side, each
 * showing one widget and moving on when that one hides. The session record decides who takes part:
 * a widget with a data type is kept only if a record of that type exists, so tests fill args
 * before they call Show. Showing turns the visible widgets into one string, which lets a test
 * follow both queues step by step. Hiding or showing the panel again has to drop the links between
 * widgets, otherwise an old queue would go on.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "framework/gamecore/SessionArgs.h"
#include "framework/resultscreen/ResultPanel.h"
#include "framework/resultscreen/ResultWidgets.h"
#include "tests/framework/ui/ButtonWidgetPart.h"
#include "tests/framework/ui/UiFixture.h"

namespace {

using Movra::GameCore::Gameplay::SessionArgs;
using Movra::UI::UiAnimatedWidget;
namespace RS = Movra::ResultScreen;

// Adds nothing to its base; the data type alone decides whether the panel keeps it in a queue.
struct MoneyWidget : Movra::UI::UiAnimatedWidgetOf<RS::MoneyProfitData> {};
struct BoardWidget : Movra::UI::UiAnimatedWidgetOf<RS::LeaderBoardWidgetData> {};
struct PlainWidget : UiAnimatedWidget {};  // no data type: always kept

// The panel's widgets: queue 0 = title, money, board; queue 1 = level, plain.
struct Widgets {
    // These pointers are filled when the recipe runs and again for each new panel. The objects
    // belong to the panel's tree, so the pointers are of no use once it is gone.
    RS::ResultPanel* panel = nullptr;
    RS::ResultTitleWidget* title = nullptr;
    MoneyWidget* money = nullptr;
    BoardWidget* board = nullptr;
    RS::ResultLevelWidget* level = nullptr;
    PlainWidget* plain = nullptr;
    Engine::UI::Text* levelText = nullptr;
    Engine::GameObject* win = nullptr;
    Engine::GameObject* lose = nullptr;
    Engine::GameObject* rays = nullptr;
};

template <typename W>
W* AddWidget(Engine::GameObject* root, const char* name) {
    return Engine::UI::CreateUIObject(name, root)->AddComponent<W>();
}

struct ResultPanelTest : UiTest::UiFixture {
    Widgets w;
    // The panel data gets this same object, so a test can compare a widget's data with the record
    // held here.
    std::shared_ptr<SessionArgs> args = std::make_shared<SessionArgs>();

    ResultPanelTest() {
        UiTest::FakePanelAssets::Recipe recipe;
        recipe.build = [this](Engine::GameObject* root) {
            w.panel = root->AddComponent<RS::ResultPanel>();
            w.rays = Engine::UI::CreateUIObject("Rays", root);
            // Switched off at first, so that finding them active later proves the panel turned
            // them on.
            w.rays->SetActive(false);
            w.title = AddWidget<RS::ResultTitleWidget>(root, "Title");
            w.win = Engine::UI::CreateUIObject("Win", w.title->GetGameObject());
            w.lose = Engine::UI::CreateUIObject("Lose", w.title->GetGameObject());
            w.title->m_winGroup = w.win;
            w.title->m_loseGroup = w.lose;
            w.money = AddWidget<MoneyWidget>(root, "Money");
            w.board = AddWidget<BoardWidget>(root, "Board");
            w.level = AddWidget<RS::ResultLevelWidget>(root, "Level");
            w.levelText = w.level->GetGameObject()->AddComponent<Engine::UI::Text>();
            w.level->m_levelText = w.levelText;
            w.plain = AddWidget<PlainWidget>(root, "Plain");
            w.panel->m_raysRectTransform = w.rays;
            // The order inside a list is the order of showing; the two lists do not wait for each
            // other.
            w.panel->m_resultWidgetQueues = {{{w.title, w.money, w.board}}, {{w.level, w.plain}}};
            return w.panel;
        };
        assets->Add("result", recipe);
    }

    void Show() {
        auto data = std::make_shared<RS::ResultPanelData>();
        data->Args = args;
        (void)manager->ShowPanel("result", data);
        // The panel is created over frames, so w holds nothing usable before this wait ends.
        ASSERT_GT(FramesUntil([&] { return Registered("result") != nullptr; }), 0);
    }
    // It is enough that a record exists for its widget to be kept, so the money and board records
    // stay as created.
    void WithAllData(bool win = true) {
        args->IsWin = win;
        args->GetOrCreateWidgetArgs<RS::ResultTitleWidgetData>()->IsWin = win;
        args->GetOrCreateWidgetArgs<RS::ResultLevelWidgetData>()->LevelNumber = 7;
        args->GetOrCreateWidgetArgs<RS::MoneyProfitData>();
        args->GetOrCreateWidgetArgs<RS::LeaderBoardWidgetData>();
    }
    // "title money board level plain": the widgets that show now, in that order.
    std::string Showing() const {
        std::string out;
        auto add = [&](UiAnimatedWidget* widget, const char* name) {
            // A widget counts only if it reports itself shown and its own object is active. The
            // space goes in before each name but the first, giving "title level".
            if (widget->IsShowed.Value() && widget->GetGameObject()->ActiveSelf()) out += out.empty() ? name : std::string(" ") + name;
        };
        add(w.title, "title");
        add(w.money, "money");
        add(w.board, "board");
        add(w.level, "level");
        add(w.plain, "plain");
        return out;
    }
};

TEST_F(ResultPanelTest, EachQueueShowsOneWidgetAtATimeAndMovesOnWhenItHides) {
    WithAllData();
    Show();
    EXPECT_EQ(Showing(), "title level");
    EXPECT_FALSE(w.money->GetGameObject()->ActiveSelf()) << "waiting widgets are inactive";
    EXPECT_TRUE(w.rays->ActiveSelf());
    EXPECT_TRUE(w.win->ActiveSelf());
    EXPECT_FALSE(w.lose->ActiveSelf());
    EXPECT_EQ(w.levelText->text, "Level 7");

    // No frame runs before the next check, so the queue has to move on inside the HideWidget call
    // itself.
    w.title->HideWidget(false);
    EXPECT_EQ(Showing(), "money level");
    EXPECT_EQ(w.money->Data(), args->GetWidgetArgs<RS::MoneyProfitData>()) << "shown with its session record";
    w.money->HideWidget(false);
    EXPECT_EQ(Showing(), "board level");
    // Hiding in the second queue brings up plain and leaves the board of the first queue as it
    // was.
    w.level->HideWidget(false);
    EXPECT_EQ(Showing(), "board plain");
    w.board->HideWidget(false);
    w.plain->HideWidget(false);
    EXPECT_EQ(Showing(), "");
    // Once both queues have run out, no subscription to a widget may be left over.
    EXPECT_TRUE(w.panel->Subscribers.IsEmpty());
}

TEST_F(ResultPanelTest, WidgetsWithoutDataAreSkippedAndOtherQueuesStillRun) {
    struct Case {
        const char* name;
        bool title, money, board, level;
        std::vector<std::string> steps;  // shown after the show, then after each first-queue hide
    };
    // In "money missing" the title's hide leads straight to the board, and the board's hide leaves
    // "level". Plain stays out of these steps because the level widget is not hidden.
    const Case cases[] = {
        {"money missing", true, false, true, true, {"title level", "board level", "level"}},
        {"first queue empty", false, false, false, true, {"level"}},
        {"only the last", false, false, true, false, {"board plain", "plain"}},
        {"no data at all", false, false, false, false, {"plain"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one session record, so what the last case created has to go first.
        args->Clear();
        if (c.title) args->GetOrCreateWidgetArgs<RS::ResultTitleWidgetData>();
        if (c.money) args->GetOrCreateWidgetArgs<RS::MoneyProfitData>();
        if (c.board) args->GetOrCreateWidgetArgs<RS::LeaderBoardWidgetData>();
        if (c.level) args->GetOrCreateWidgetArgs<RS::ResultLevelWidgetData>();
        Show();
        for (size_t step = 0; step < c.steps.size(); ++step) {
            EXPECT_EQ(Showing(), c.steps[step]) << "step " << step;
            // Hides at most one widget of the first queue per step. Hiding the title shows the
            // money widget at once, so without the break the same pass would hide that one too.
            for (UiAnimatedWidget* first : std::vector<UiAnimatedWidget*>{w.title, w.money, w.board})
                if (first->IsShowed.Value() && first->GetGameObject()->ActiveSelf()) {
                    first->HideWidget(false);
                    break;
                }
        }
        manager->HidePanel("result");
        // Waits until the panel is gone; otherwise the next Show would find the old one still
        // registered and check its widgets.
        ASSERT_GT(FramesUntil([&] { return Registered("result") == nullptr; }), 0);
    }
}

TEST_F(ResultPanelTest, ALossShowsTheLoseTitle) {
    WithAllData(false);
    Show();
    EXPECT_FALSE(w.win->ActiveSelf());
    EXPECT_TRUE(w.lose->ActiveSelf());
}

TEST_F(ResultPanelTest, ShowingAgainRebuildsTheQueuesWithoutTheFirstShowsChains) {
    WithAllData();
    Show();
    // Leaves a queue halfway, with a live subscription on the money widget for the second show to
    // deal with.
    w.title->HideWidget(false);  // money now shows
    ASSERT_EQ(Showing(), "money level");
    // Shown again while live: everything starts over from the first widgets.
    w.panel->ShowPanel(true);
    // The money widget that was showing has gone back to waiting.
    EXPECT_EQ(Showing(), "title level");
    w.title->HideWidget(false);
    EXPECT_EQ(Showing(), "money level");
    // A subscription left from the first show would also react here and push the queue past the
    // board.
    w.money->HideWidget(false);
    EXPECT_EQ(Showing(), "board level") << "one chain, not two: the board shows once";
    w.board->HideWidget(false);
    EXPECT_EQ(Showing(), "level");
}

TEST_F(ResultPanelTest, HidingMidQueueStartsNoFurtherWidget) {
    WithAllData();
    Show();
    w.title->HideWidget(false);
    ASSERT_EQ(Showing(), "money level");
    bool boardShown = false;
    // Skips the present value, so just changes from here on are seen; once set, the flag stays set
    // even if the board hides again.
    auto watch = w.board->IsShowed.SubscribeSkipCurrent([&](const bool& shown) { boardShown |= shown; });
    RS::ResultPanel* panel = w.panel;
    bool hidden = false;
    // The checks on the widgets sit in this callback because the panel and its objects still exist
    // while it runs, which is not so after the wait below.
    manager->HidePanel("result", [&](Movra::UI::UIPanel*) {
        hidden = true;
        EXPECT_FALSE(w.money->IsShowed.Value());
        EXPECT_FALSE(w.rays->ActiveSelf());
        EXPECT_TRUE(panel->Subscribers.IsEmpty());
    });
    ASSERT_GT(FramesUntil([&] { return Registered("result") == nullptr; }), 0);
    EXPECT_TRUE(hidden);
    EXPECT_FALSE(boardShown) << "the money widget's hide started nothing";
}

TEST_F(ResultPanelTest, TheNextButtonHidesTheResultPanelOnce) {
    WithAllData();
    UiTest::FakePanelAssets::Recipe recipe;
    Engine::UI::Button* pressed = nullptr;
    RS::ResultNextButtonWidget* next = nullptr;
    // Captures the test's locals by reference, which holds because the panel is built within this
    // test.
    recipe.build = [&](Engine::GameObject* root) {
        auto* panel = root->AddComponent<RS::ResultPanel>();
        Engine::GameObject* object = Engine::UI::CreateUIObject("Next", root);
        next = object->AddComponent<RS::ResultNextButtonWidget>();
        next->m_nextButton = UiTest::AddButtonWidget(object, "Button", pressed);
        panel->m_resultWidgetQueues = {{{next}}};
        return panel;
    };
    // Takes the place of the recipe the fixture added under the same id, so the pointers in w stay
    // null in this test.
    assets->Add("result", recipe);
    Show();
    ASSERT_TRUE(next->IsShowed.Value());
    // The lookup by type and the one by id have to give the same panel, as the button is not told
    // which panel to hide.
    EXPECT_EQ(manager->TryGetPanel<RS::ResultPanel>(), Registered("result"));
    // A single press has to be enough to close the panel.
    pressed->onClick.Invoke();
    ASSERT_GT(FramesUntil([&] { return Registered("result") == nullptr; }), 0);
}

}  // namespace
