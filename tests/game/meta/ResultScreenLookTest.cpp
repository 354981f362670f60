// The result screen's panels as authored and the leaderboard widget on the
// real result panel: labels readable over any scene, the lose and restart
// panels fitting the portrait screen, and the board's row views filled from
// the top of the stored window with the player kept in the middle view.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "engine/di/Container.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/Assets.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Selectable.h"
#include "framework/data/DataInstaller.h"
#include "framework/gamecore/GameStateInterfaces.h"
#include "framework/resultscreen/LosePanel.h"
#include "framework/resultscreen/ResultPanel.h"
#include "framework/resultscreen/TimerWidget.h"
#include "game/meta/CustomMoneyProfitWidget.h"
#include "game/meta/Leaderboard/LeaderBoardData.h"
#include "game/meta/Leaderboard/LeaderBoardWidget.h"
#include "game/meta/Leaderboard/LeaderboardItem.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/support/AuthoredPanel.h"
#include "tests/support/CanvasRects.h"
#include "tests/support/ColourContrast.h"
#include "tests/support/TempDir.h"

namespace {

using Engine::Rect;
using nlohmann::json;
using TestSupport::Rgba;
namespace Board = Game::UI::Widgets::Leaderboard;

using TestSupport::ColourOf;
using TestSupport::Component;

// One text node of a panel with its colour and the images painted beneath it, which is what the
// contrast check needs.
struct Label {
    std::string path;
    Rgba text;
    std::vector<Rgba> behind;  // image colours, outermost first
};

// Walks the panel's JSON depth first and adds an entry to out for each node with a Text. The list
// of images is passed by value, so what one branch adds doesn't leak into another.
void CollectLabels(const json& node, const std::string& path, std::vector<Rgba> behind, std::vector<Label>& out) {
    const std::string here = path + "/" + node.value("name", "?");
    // The node's own image goes in before its text is recorded, because the text is drawn on top
    // of it.
    if (const json* image = Component(node, "Image")) behind.push_back(TestSupport::ParseColour(ColourOf(*image)));
    if (const json* text = Component(node, "Text")) out.push_back({here, TestSupport::ParseColour(ColourOf(*text)), behind});
    // A full-screen image drawn first (the panel's dim) is behind all its later siblings.
    std::vector<Rgba> siblings = behind;
    if (node.contains("children"))
        for (const auto& child : node["children"]) {
            // The child is visited before its image joins the siblings' list; it adds that image
            // for itself, and the other order would count it twice.
            CollectLabels(child, here, siblings, out);
            const json* rect = Component(child, "RectTransform");
            const json* image = Component(child, "Image");
            // Full-screen is read from an anchorMax of {1, 1}. A missing value falls back to {0.5,
            // 0.5} and doesn't count, so an ordinary image affects its own subtree alone.
            if (image && rect && rect->contains("fields") && (*rect)["fields"].value("anchorMax", json::array({0.5, 0.5})) == json::array({1, 1}))
                siblings.push_back(TestSupport::ParseColour(ColourOf(*image)));
        }
}

TEST(ResultScreenLook, EveryLabelReachesAContrastOfFourAndAHalfToOneOverAnyScene) {
    // The two extremes, an opaque black and an opaque white scene, stand for whatever the game
    // draws behind the panel.
    const Rgba scenes[] = {{0, 0, 0, 1}, {1, 1, 1, 1}};
    for (const char* panel : {"ResultPanel", "LosePanel", "RestartPanel"}) {
        SCOPED_TRACE(panel);
        std::vector<Label> labels;
        CollectLabels(TestSupport::ReadPanel(panel), "", {}, labels);
        // A panel whose labels were not found would otherwise pass without a single comparison.
        ASSERT_GE(labels.size(), 4u);
        for (const Label& label : labels)
            for (const Rgba& scene : scenes) {
                // Built from the scene upwards, outermost image first; the order counts, since
                // each image is laid over the result so far. An opaque image hides the scene, and
                // both scenes then give the same background.
                Rgba background = scene;
                for (const Rgba& image : label.behind) background = TestSupport::Over(image, background);
                // The text is blended as well, so a translucent label is judged by the colour it
                // ends up with.
                EXPECT_GE(TestSupport::Contrast(TestSupport::Over(label.text, background), background), 4.5)
                    << label.path << " over a " << (scene[0] > 0 ? "white" : "black") << " scene";
            }
    }
}

using TestSupport::Inside;
using TestSupport::Overlap;
using TestSupport::RectOf;

// Loads panels by address and puts them on one shared canvas, made at first use.
struct PanelTemplates : TestSupport::UiFixture {
    // Returns the first root, or null after recording a failure, so callers must assert on the
    // result. The checks here are EXPECT because ASSERT can't be used in a function that returns a
    // value.
    Engine::GameObject* Instantiate(const std::string& address, Engine::DI::Container* container = nullptr) {
        std::string error;
        auto asset = assets.LoadNow<Engine::TemplateAsset>({Engine::AssetKey::By::Address, address}, error);
        EXPECT_TRUE(asset) << error;
        if (!asset) return nullptr;
        if (!canvas) canvas = MakeCanvas("Canvas", 0, {1080, 1920}, 1.0f);
        Engine::InstantiateOptions options;
        options.parent = canvas->GetGameObject();
        // Null unless the caller has services to hand to the panel; the board test passes its own
        // container.
        options.container = container;
        auto result = Engine::TryInstantiate(*asset, options);
        EXPECT_TRUE(result) << (result.errors.empty() ? "" : result.errors.front());
        return result ? result.roots.front() : nullptr;
    }
    // Takes the address of the fixture's loop, which exists by now because base classes are
    // constructed before members.
    Engine::Assets assets{TestSupport::SourceDir() / "assets", &loop};
    Engine::UI::Canvas* canvas = nullptr;
};

TEST_F(PanelTemplates, LoseAndRestartPanelsFitThePortraitScreenWithoutOverlap) {
    for (const char* address : {"LosePanel", "RestartPanel"}) {
        SCOPED_TRACE(address);
        Engine::GameObject* root = Instantiate(address);
        ASSERT_NE(root, nullptr);
        // Both templates carry the same component class; the RestartNeedRv check below tells them
        // apart, expecting true for LosePanel and false for RestartPanel.
        auto* panel = root->GetComponent<Movra::ResultScreen::LosePanel>();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->RestartNeedRv(), std::string(address) == "LosePanel");
        ASSERT_TRUE(panel->m_reviveSmallButton && panel->m_reviveDefaultButton && panel->m_noThanksButton && panel->m_timerWidget);
        ASSERT_TRUE(panel->m_timerWidget->m_timerText && panel->m_timerWidget->m_fillImage);

        SetScreen(540, 960);
        Engine::UI::Canvas::ForceUpdateCanvases();
        const Rect screen = RectOf(canvas->GetGameObject());
        std::vector<Engine::GameObject*> parts;
        for (int i = 0; i < root->GetTransform()->ChildCount(); ++i) {
            Engine::GameObject* part = root->GetTransform()->GetChild(i)->GetGameObject();
            if (part->Name() != "Dim") parts.push_back(part);  // the backdrop under everything
        }
        ASSERT_GE(parts.size(), 5u);
        for (size_t i = 0; i < parts.size(); ++i) {
            EXPECT_TRUE(Inside(RectOf(parts[i]), screen)) << parts[i]->Name();
            // Goes one level down: each part's direct children must lie within the part.
            for (int c = 0; c < parts[i]->GetTransform()->ChildCount(); ++c) {
                Engine::GameObject* inner = parts[i]->GetTransform()->GetChild(c)->GetGameObject();
                EXPECT_TRUE(Inside(RectOf(inner), RectOf(parts[i]))) << parts[i]->Name() << "/" << inner->Name();
            }
            for (size_t j = i + 1; j < parts.size(); ++j) {
                // rfind with position 0 is a starts-with test. Two parts whose names both begin
                // with "Revive" may share their place; a pair with just one such name must still
                // be apart.
                const bool alternatives = parts[i]->Name().rfind("Revive", 0) == 0 && parts[j]->Name().rfind("Revive", 0) == 0;
                if (!alternatives) {
                    EXPECT_FALSE(Overlap(RectOf(parts[i]), RectOf(parts[j]))) << parts[i]->Name() << " / " << parts[j]->Name();
                }
            }
        }
        // Destroyed at once, so the next panel is laid out alone on the shared canvas.
        world.DestroyImmediate(root);
    }
}

// Stands in for the level's exit and counts the requests to return to the menu instead of acting
// on them.
struct LevelExitProbe final : Movra::GameCore::Gameplay::ILevelExit {
    Engine::Event<>& OnReturnToMenuEvent() override { return event; }
    void OnReturnToMenu() override { ++returns; }
    Engine::Event<> event;
    int returns = 0;
};

// Makes one board row. Row(6, 1) is "Bot6" with the flag "flags/de", while the player's row is
// "YOU" with "flags/us.png"; only the latter has an extension, so both forms of flag id get
// tested.
Board::Data::LeaderBoardInfo Row(int32_t place, int32_t points, bool player = false) {
    return {place, player ? "YOU" : "Bot" + std::to_string(place), player ? "flags/us.png" : "flags/de", points, player};
}

TEST_F(PanelTemplates, TheBoardFillsItsViewsFromTheTopAndKeepsThePlayerInTheMiddleView) {
    Game::Meta::CustomMoneyProfitWidget::Register();
    Engine::DI::Container container{"Level"};
    // Settings are kept in memory, so the test doesn't depend on stored player data.
    container.Installers().push_back(std::make_shared<Movra::Storage::DataInstaller>(Engine::Platform::CreateMemorySettingsStore()));
    container.Bind<Board::Data::LeaderBoardData>().AsSingle();
    auto exit = std::make_shared<LevelExitProbe>();
    // Bound under the interface type, while the test keeps its own pointer to the same object to
    // read the count.
    container.Bind<Movra::GameCore::Gameplay::ILevelExit>().FromInstance(std::static_pointer_cast<Movra::GameCore::Gameplay::ILevelExit>(exit));
    // Comes after every binding and before the first Resolve.
    container.Build(&loop);
    auto data = container.Resolve<Board::Data::LeaderBoardData>();

    // The board has to get its data from this container: the binding is single, so the object
    // changed through data below is the one the widget reads.
    Engine::GameObject* root = Instantiate("ResultPanel", &container);
    ASSERT_NE(root, nullptr);
    auto* panel = root->GetComponent<Movra::ResultScreen::ResultPanel>();
    auto* board = dynamic_cast<Board::LeaderBoardWidget*>(panel->m_resultWidgetQueues.at(2).m_resultWidgetItems.at(1).Get());
    ASSERT_NE(board, nullptr);
    for (const auto& item : board->itemsSequence) EXPECT_EQ(item->Alpha(), 0.0f) << "transparent since creation";

    // Rows and views run in opposite directions, so the last row is the best place. With the
    // player fourth, rows 6, 5, 4, 3, 2 fill the views as 2, 3, 4, 5, 6, the player in view 2.
    // With the player first, nobody is above, so views 0 and 1 stay empty and places 1, 2, 3 fill
    // the rest; 4 and 5 have no view.
    struct Case {
        const char* name;
        int32_t playerPlace;
        std::vector<Board::Data::LeaderBoardInfo> rows;  // lowest score first
        std::vector<int32_t> views;                      // place shown per view, top first; 0: empty
    } cases[] = {
        {"below the top", 4, {Row(6, 1), Row(5, 3), Row(4, 9, true), Row(3, 10), Row(2, 12)}, {2, 3, 4, 5, 6}},
        {"second", 2, {Row(5, 1), Row(4, 3), Row(3, 5), Row(2, 9, true), Row(1, 12)}, {0, 1, 2, 3, 4}},
        {"first", 1, {Row(5, 1), Row(4, 3), Row(3, 5), Row(2, 7), Row(1, 12, true)}, {0, 0, 1, 2, 3}},
        {"first with no bots: the views an earlier show filled are empty", 1, {Row(1, 12, true)}, {0, 0, 1, 0, 0}},
    };
    // The cases run on one board and their order matters: the last expects empty views where
    // earlier ones had put rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The data is set before the show, which fills the views from it.
        data->SetPlayerPlace(c.playerPlace);
        data->UpdateLeaderBoardInfo(c.rows);
        board->GetGameObject()->SetActive(true);
        // No frame is run between this call and the checks, so the alphas must have their final
        // values when it returns.
        board->ShowWidget(std::make_shared<Movra::ResultScreen::LeaderBoardWidgetData>(), true);
        for (size_t view = 0; view < c.views.size(); ++view) {
            Board::LeaderboardItem* item = board->itemsSequence[view].Get();
            if (c.views[view] == 0) {
                // An empty view is judged by its alpha alone; its texts and images are not
                // checked.
                EXPECT_EQ(item->Alpha(), 0.0f) << "view " << view;
                continue;
            }
            EXPECT_EQ(item->Alpha(), 1.0f) << "view " << view;
            EXPECT_EQ(item->placeText->text, std::to_string(c.views[view])) << "view " << view;
            const bool player = c.views[view] == c.playerPlace;
            EXPECT_EQ(item->nameText->text, player ? "YOU" : "Bot" + std::to_string(c.views[view]));
            EXPECT_EQ(item->backgroundImage->sprite.name, player ? "LeaderboardRowPlayer" : "LeaderboardRowBot");
            // "flags/us.png" must come out as "flags/us", while "flags/de" has nothing to strip
            // and stays as it is.
            EXPECT_EQ(item->flagImage->sprite.name, player ? "flags/us" : "flags/de") << "the flag id without .png";
            if (player) {
                EXPECT_EQ(view, 2u) << "the player's view";
            }
        }
        // Ends this show, so the next case begins with a new one.
        board->HideWidget(true);
    }

    // The next button ends the screen once per show.
    board->GetGameObject()->SetActive(true);
    board->ShowWidget(std::make_shared<Movra::ResultScreen::LeaderBoardWidgetData>(), true);
    // Pressed twice within one show; the cases above never press it, so the count starts from zero
    // and must end at one.
    board->button->targetButton->onClick.Invoke();
    board->button->targetButton->onClick.Invoke();
    EXPECT_EQ(exit->returns, 1);
}

}  // namespace
