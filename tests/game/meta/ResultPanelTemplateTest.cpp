/*
 * Instantiates the real ResultPanel template under a portrait canvas and checks its structure
 * first, then its layout. The order matters, because the layout loops dereference the widgets and
 * rows that the earlier assertions prove present. After a forced canvas update the rectangles are
 * compared in pairs, from whole widgets down to the parts of a row. The board and its rows share
 * one helper, while the money widget has its own loop since one of its children must be left out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Assets.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "framework/resultscreen/ResultPanel.h"
#include "framework/resultscreen/ResultWidgets.h"
#include "game/meta/CustomMoneyProfitWidget.h"
#include "game/meta/Leaderboard/LeaderBoardWidget.h"
#include "game/meta/Leaderboard/LeaderboardItem.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/support/CanvasRects.h"
#include "tests/support/TempDir.h"

namespace {

using Engine::Rect;
namespace Board = Game::UI::Widgets::Leaderboard;

using TestSupport::Inside;
using TestSupport::Overlap;
using TestSupport::RectOf;

// The children of `object` inside it and apart from each other.
void ExpectPartsApartInside(Engine::GameObject* object) {
    // Direct children only; deeper levels need a call of their own, as the board's rows get.
    std::vector<Engine::GameObject*> parts;
    for (int i = 0; i < object->GetTransform()->ChildCount(); ++i) parts.push_back(object->GetTransform()->GetChild(i)->GetGameObject());
    // Without this an object with no children would pass, the loops having nothing to compare. A
    // failure here leaves the helper, not the test that called it.
    ASSERT_FALSE(parts.empty()) << object->Name();
    for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_TRUE(Inside(RectOf(parts[i]), RectOf(object))) << object->Name() << "/" << parts[i]->Name();
        // Starting at i + 1 takes each pair once and never compares a part with itself: four parts
        // give six pairs.
        for (size_t j = i + 1; j < parts.size(); ++j)
            EXPECT_FALSE(Overlap(RectOf(parts[i]), RectOf(parts[j])))
                << object->Name() << ": " << parts[i]->Name() << " / " << parts[j]->Name();
    }
}

// Adds nothing to the fixture, which supplies the loop, the canvas and the screen size; it gives
// the suite its name.
struct ResultPanelTemplate : TestSupport::UiFixture {};

TEST_F(ResultPanelTemplate, ItsWidgetsQueueAndFitThePortraitScreenWithoutOverlap) {
    // Comes before the template is instantiated, as the third queue is expected to hold a widget
    // of this class.
    Game::Meta::CustomMoneyProfitWidget::Register();
    Engine::Assets assets(TestSupport::SourceDir() / "assets", &loop);
    std::string error;
    auto asset = assets.LoadNow<Engine::TemplateAsset>({Engine::AssetKey::By::Address, "ResultPanel"}, error);
    ASSERT_TRUE(asset) << error;
    Engine::UI::Canvas* canvas = MakeCanvas("Canvas", 0, {1080, 1920}, 1.0f);
    Engine::InstantiateOptions options;
    options.parent = canvas->GetGameObject();
    auto result = Engine::TryInstantiate(*asset, options);
    ASSERT_TRUE(result) << (result.errors.empty() ? "" : result.errors.front());
    // The canvas is new and was passed as the parent, so its first child is the root of the panel.
    Engine::GameObject* root = canvas->GetGameObject()->GetTransform()->GetChild(0)->GetGameObject();
    auto* panel = root->GetComponent<Movra::ResultScreen::ResultPanel>();
    ASSERT_NE(panel, nullptr);

    // Three queues: the title; the level; the money widget, then the leaderboard.
    ASSERT_EQ(panel->m_resultWidgetQueues.size(), 3u);
    // The sizes are asserted before the items are indexed, so a shorter queue stops the test
    // instead of being read past its end.
    ASSERT_EQ(panel->m_resultWidgetQueues[0].m_resultWidgetItems.size(), 1u);
    ASSERT_EQ(panel->m_resultWidgetQueues[1].m_resultWidgetItems.size(), 1u);
    ASSERT_EQ(panel->m_resultWidgetQueues[2].m_resultWidgetItems.size(), 2u);
    // The cast yields null for an empty reference as well as for a widget of another class, so one
    // check covers both.
    EXPECT_TRUE(dynamic_cast<Movra::ResultScreen::ResultTitleWidget*>(panel->m_resultWidgetQueues[0].m_resultWidgetItems[0].Get()));
    EXPECT_TRUE(dynamic_cast<Movra::ResultScreen::ResultLevelWidget*>(panel->m_resultWidgetQueues[1].m_resultWidgetItems[0].Get()));
    auto* money = dynamic_cast<Game::Meta::CustomMoneyProfitWidget*>(panel->m_resultWidgetQueues[2].m_resultWidgetItems[0].Get());
    ASSERT_NE(money, nullptr);
    EXPECT_TRUE(money->claimButton && money->adsButton && money->claimText && money->multiplierText &&
                money->claimMultiplierText && money->bonusValueText && money->levelValueText && money->coinsPanelAnchor &&
                money->multiplierImage)
        << "every reference of the money widget resolves";
    auto* board = dynamic_cast<Board::LeaderBoardWidget*>(panel->m_resultWidgetQueues[2].m_resultWidgetItems[1].Get());
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(board->button);
    ASSERT_EQ(board->itemsSequence.size(), 5u);
    // Positions in itemsSequence, counted from zero: of the five rows, 2 is the middle one and 1
    // the row above it.
    EXPECT_EQ(board->firstPlaceIndex, 2);
    EXPECT_EQ(board->secondPlaceIndex, 1);
    for (const auto& item : board->itemsSequence) {
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->nameText && item->placeText && item->pointsText && item->backgroundImage && item->flagImage &&
                    item->fadeGroup && !item->playerBack.Empty() && !item->botBack.Empty())
            << item->GetGameObject()->Name();
    }

    // Half the canvas's 1080x1920 in both directions, so the aspect ratio is the same and the
    // canvas rectangle should still measure 1080 by 1920.
    SetScreen(540, 960);
    // Lays the canvas out at the new screen size before any rectangle is read.
    Engine::UI::Canvas::ForceUpdateCanvases();
    const Rect screen = RectOf(canvas->GetGameObject());
    EXPECT_FLOAT_EQ(screen.width, 1080.0f);
    EXPECT_FLOAT_EQ(screen.height, 1920.0f);

    // Widgets of different queues apart (one queue shows one widget at a time).
    for (size_t q = 0; q < panel->m_resultWidgetQueues.size(); ++q)
        for (const auto& a : panel->m_resultWidgetQueues[q].m_resultWidgetItems) {
            // Queues of 1, 1 and 2 widgets give five pairs: title with level, money and board,
            // then level with money and board. Money and board share a queue and are not compared.
            EXPECT_TRUE(Inside(RectOf(a->GetGameObject()), screen)) << a->GetGameObject()->Name();
            for (size_t r = q + 1; r < panel->m_resultWidgetQueues.size(); ++r)
                for (const auto& b : panel->m_resultWidgetQueues[r].m_resultWidgetItems)
                    EXPECT_FALSE(Overlap(RectOf(a->GetGameObject()), RectOf(b->GetGameObject())))
                        << a->GetGameObject()->Name() << " / " << b->GetGameObject()->Name();
        }
    // The board's rows, header and button apart and inside it; each row's parts apart and inside the row.
    ExpectPartsApartInside(board->GetGameObject());
    for (const auto& item : board->itemsSequence) ExpectPartsApartInside(item->GetGameObject());
    Engine::GameObject* moneyObject = money->GetGameObject();
    std::vector<Engine::GameObject*> parts;
    for (int i = 0; i < moneyObject->GetTransform()->ChildCount(); ++i) {
        Engine::GameObject* part = moneyObject->GetTransform()->GetChild(i)->GetGameObject();
        if (part->Name() != "CoinsAnchor") parts.push_back(part);  // a point, not a part
    }
    // Guards the loops below against passing with few or no parts to compare.
    ASSERT_GE(parts.size(), 5u);
    for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_TRUE(Inside(RectOf(parts[i]), RectOf(moneyObject))) << parts[i]->Name();
        for (size_t j = i + 1; j < parts.size(); ++j)
            EXPECT_FALSE(Overlap(RectOf(parts[i]), RectOf(parts[j]))) << parts[i]->Name() << " / " << parts[j]->Name();
    }
}

}  // namespace
