#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Assets.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "framework/resultscreen/ResultPanel.h"
#include "framework/resultscreen/ResultWidgets.h"
#include "game/meta/CustomMoneyProfitWidget.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/support/TempDir.h"

namespace {

using Engine::Rect;

bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}
bool Inside(const Rect& inner, const Rect& outer) {
    const float e = 0.5f;
    return inner.x >= outer.x - e && inner.y >= outer.y - e && inner.x + inner.width <= outer.x + outer.width + e &&
           inner.y + inner.height <= outer.y + outer.height + e;
}
Rect RectOf(Engine::GameObject* object) { return object->GetComponent<Engine::UI::RectTransform>()->CanvasRect(); }

struct ResultPanelTemplate : TestSupport::UiFixture {};

TEST_F(ResultPanelTemplate, ItsWidgetsQueueAndFitThePortraitScreenWithoutOverlap) {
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
    Engine::GameObject* root = canvas->GetGameObject()->GetTransform()->GetChild(0)->GetGameObject();
    auto* panel = root->GetComponent<Movra::ResultScreen::ResultPanel>();
    ASSERT_NE(panel, nullptr);

    // One queue each: title, level, money.
    ASSERT_EQ(panel->m_resultWidgetQueues.size(), 3u);
    for (const auto& queue : panel->m_resultWidgetQueues) ASSERT_EQ(queue.m_resultWidgetItems.size(), 1u);
    EXPECT_TRUE(dynamic_cast<Movra::ResultScreen::ResultTitleWidget*>(panel->m_resultWidgetQueues[0].m_resultWidgetItems[0].Get()));
    EXPECT_TRUE(dynamic_cast<Movra::ResultScreen::ResultLevelWidget*>(panel->m_resultWidgetQueues[1].m_resultWidgetItems[0].Get()));
    auto* money = dynamic_cast<Game::Meta::CustomMoneyProfitWidget*>(panel->m_resultWidgetQueues[2].m_resultWidgetItems[0].Get());
    ASSERT_NE(money, nullptr);
    EXPECT_TRUE(money->claimButton && money->adsButton && money->claimText && money->multiplierText &&
                money->claimMultiplierText && money->bonusValueText && money->levelValueText && money->coinsPanelAnchor &&
                money->multiplierImage)
        << "every reference of the money widget resolves";

    SetScreen(540, 960);
    Engine::UI::Canvas::ForceUpdateCanvases();
    const Rect screen = RectOf(canvas->GetGameObject());
    EXPECT_FLOAT_EQ(screen.width, 1080.0f);
    EXPECT_FLOAT_EQ(screen.height, 1920.0f);

    // The three widgets apart; the money widget's parts apart and inside it.
    std::vector<Engine::GameObject*> widgets;
    for (const auto& queue : panel->m_resultWidgetQueues) widgets.push_back(queue.m_resultWidgetItems[0]->GetGameObject());
    for (size_t i = 0; i < widgets.size(); ++i) {
        EXPECT_TRUE(Inside(RectOf(widgets[i]), screen)) << widgets[i]->Name();
        for (size_t j = i + 1; j < widgets.size(); ++j)
            EXPECT_FALSE(Overlap(RectOf(widgets[i]), RectOf(widgets[j]))) << widgets[i]->Name() << " / " << widgets[j]->Name();
    }
    Engine::GameObject* moneyObject = money->GetGameObject();
    std::vector<Engine::GameObject*> parts;
    for (int i = 0; i < moneyObject->GetTransform()->ChildCount(); ++i) {
        Engine::GameObject* part = moneyObject->GetTransform()->GetChild(i)->GetGameObject();
        if (part->Name() != "CoinsAnchor") parts.push_back(part);  // a point, not a part
    }
    ASSERT_GE(parts.size(), 5u);
    for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_TRUE(Inside(RectOf(parts[i]), RectOf(moneyObject))) << parts[i]->Name();
        for (size_t j = i + 1; j < parts.size(); ++j)
            EXPECT_FALSE(Overlap(RectOf(parts[i]), RectOf(parts[j]))) << parts[i]->Name() << " / " << parts[j]->Name();
    }
}

}  // namespace
