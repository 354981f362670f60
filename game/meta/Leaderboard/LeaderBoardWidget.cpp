/*
 * Fills the row views from the stored board on each show and turns a button press into leaving the
 * result screen. Inject may find no record, exit handler or UI manager; each is checked before
 * use, so a missing one costs only its own step. ShowWidget wires the button and hands out the
 * rows before the base class shows the widget. HideWidget and OnNext both drop the click listener,
 * so only another show arms the button again.
 */
#include "game/meta/Leaderboard/LeaderBoardWidget.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "framework/gamecore/GameStateInterfaces.h"
#include "framework/resultscreen/ResultPanel.h"
#include "framework/ui/UIManager.h"
#include "game/meta/Leaderboard/LeaderBoardData.h"
#include "game/meta/Leaderboard/LeaderboardItem.h"

namespace Game::UI::Widgets::Leaderboard {

namespace {
[[maybe_unused]] const auto widget = Engine::ComponentDeclaration<LeaderBoardWidget>("Game.UI.Widgets.Leaderboard.LeaderBoardWidget")
                                         .Field("button", &LeaderBoardWidget::button)
                                         .Field("itemsSequence", &LeaderBoardWidget::itemsSequence)
                                         .Field("firstPlaceIndex", &LeaderBoardWidget::firstPlaceIndex).Between(0, 64)
                                         .Field("secondPlaceIndex", &LeaderBoardWidget::secondPlaceIndex).Between(0, 64);
}  // namespace

void LeaderBoardWidget::Inject(Engine::DI::Container& container) {
    m_data = container.TryResolve<Data::LeaderBoardData>();
    m_levelExit = container.TryResolve<Movra::GameCore::Gameplay::ILevelExit>();
    m_uiManager = container.TryResolve<Movra::UI::UIManager>().get();
}

size_t LeaderBoardWidget::FirstRowView(int32_t playerPlace) const {
    // A negative index is raised to 0, as the cast to size_t would make it huge and no view would
    // be filled.
    if (playerPlace == 2) return static_cast<size_t>(std::max(secondPlaceIndex, 0));
    if (playerPlace == 1) return static_cast<size_t>(std::max(firstPlaceIndex, 0));
    return 0;
}

void LeaderBoardWidget::ShowWidget(Movra::UI::PanelDataPtr widgetData, bool immediate) {
    // Showing twice without a hide between must not leave two listeners.
    m_click.Disconnect();
    if (auto* next = button.Get()) {
        next->Show();
        m_click = next->AddListener([this] { OnNext(); });
    }
    // Every view starts empty, so a view this show does not fill shows nothing
    // (not the row of an earlier show).
    for (auto& item : itemsSequence)
        if (item) item->SetVisible(false);
    if (!m_data) {
        Engine::Log::Error("LeaderBoardWidget: no LeaderBoardData is bound; the board stays empty");
    } else {
        std::vector<Data::LeaderBoardInfo> rows = m_data->LeaderBoardInfos();  // lowest score first
        // Rows are taken from the back: scores 10, 11, 12 put 12 in the first view used and 11 in
        // the next. An unset view is skipped without using up a row.
        for (size_t view = FirstRowView(m_data->PlayerPlace()); view < itemsSequence.size() && !rows.empty(); ++view) {
            LeaderboardItem* item = itemsSequence[view].Get();
            if (!item) continue;
            item->SetVisible(true);
            item->Init(rows.back());
            rows.pop_back();
        }
    }
    UiAnimatedWidgetOf::ShowWidget(std::move(widgetData), immediate);
}

void LeaderBoardWidget::HideWidget(bool immediate) {
    m_click.Disconnect();
    UiAnimatedWidgetOf::HideWidget(immediate);
}

void LeaderBoardWidget::OnNext() {
    m_click.Disconnect();  // one press per show
    if (Movra::UI::UIManager* manager = m_uiManager.Get()) Movra::ResultScreen::ResultPanel::HideIfShown(*manager);
    if (m_levelExit) m_levelExit->OnReturnToMenu();
}

}  // namespace Game::UI::Widgets::Leaderboard
