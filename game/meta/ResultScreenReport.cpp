/*
 * Follows a result screen frame by frame and writes what it did to the run report. Begin takes the
 * figures from before the payment, Tick waits for the panel and gathers its widgets once, and
 * Collect notes each widget as it turns visible. Write takes the closing figures and compares them
 * with those from Begin. m_open ties these together: Begin sets it, Write clears it, and the other
 * steps do nothing without it, so a screen is written once.
 */
#include "game/meta/ResultScreenReport.h"

#include "engine/core/Log.h"
#include "engine/core/RunReport.h"
#include "engine/di/Container.h"
#include "framework/data/User.h"
#include "framework/gamecore/SessionArgs.h"
#include "framework/resultscreen/ResultPanel.h"
#include "framework/resultscreen/WidgetData.h"
#include "framework/ui/UIManager.h"
#include "game/meta/CustomMoneyProfitWidget.h"
#include "game/meta/Leaderboard/LeaderBoardData.h"
#include "game/meta/Leaderboard/LeaderBoardWidget.h"

namespace Game::Meta {

namespace Board = Game::UI::Widgets::Leaderboard;

void ResultScreenReport::Inject(Engine::DI::Container& container) {
    m_report = container.TryResolve<Engine::RunReport>();
    m_user = container.TryResolve<Modules::Core::Modules::Scripts::Model::User::User>();
    m_board = container.TryResolve<Board::Data::LeaderBoardData>();
    m_manager = container.TryResolve<Movra::UI::UIManager>();
}

void ResultScreenReport::Begin(int32_t level, std::shared_ptr<Movra::GameCore::Gameplay::SessionArgs> args,
                               int32_t placeBefore) {
    if (m_open) Write();  // a screen that never showed its board still counts
    // No screen is opened without a report, so Write, which runs only for an open screen, can use
    // m_report untested. The other services may be missing and are tested at each use.
    if (!m_report) return;
    m_open = true;
    m_panelSeen = false;
    m_panel = nullptr;
    m_level = level;
    m_args = std::move(args);
    m_placeBefore = placeBefore;
    m_coinsBefore = m_user ? m_user->CoinsCount() : 0.0;
    m_widgets.clear();
    m_wasShown.clear();
    m_money = nullptr;
    m_shownOrder = nlohmann::json::array();
}

void ResultScreenReport::Tick() {
    if (!m_open || !m_manager) return;
    // Looked up until it shows, then followed through its reference (no lookup per frame).
    Movra::ResultScreen::ResultPanel* panel = m_panel ? m_panel.Get() : m_manager->TryGetPanel<Movra::ResultScreen::ResultPanel>();
    const bool shown = panel && panel->State == Movra::UI::UIPanel::PanelState::Show;
    // Runs once per screen, on the first frame the panel is shown. Each widget gets a flag at the
    // same index in m_wasShown, and Collect relies on the two lists staying equal in length.
    if (shown && !m_panelSeen) {
        m_panelSeen = true;
        m_panel = panel;
        for (const auto& queue : panel->m_resultWidgetQueues)
            for (const auto& widget : queue.m_resultWidgetItems) {
                m_widgets.push_back(widget);
                m_wasShown.push_back(false);
                // If the queues hold several money widgets, the last one supplies the reward
                // figures.
                if (auto* money = dynamic_cast<CustomMoneyProfitWidget*>(widget.Get())) m_money = money;
            }
    }
    // m_panelSeen tells a panel that has gone from one that has not appeared yet; without it the
    // entry would be written on the first frame after Begin.
    if (m_panelSeen && !shown) {
        Write();
        return;
    }
    Collect();
}

void ResultScreenReport::Collect() {
    // m_open is tested on every pass because Write can close the screen in the middle of the loop;
    // widgets after the board are then not recorded.
    for (size_t i = 0; i < m_widgets.size() && m_open; ++i) {
        const bool shown = m_widgets[i] && m_widgets[i]->IsShowed.Value();
        // Only the change from hidden to shown counts. The states no, yes, yes, no, yes add the
        // widget twice, at the second and the fifth.
        if (shown && !m_wasShown[i]) {
            // Added before Write runs, so the board's own name is in the entry.
            m_shownOrder.push_back(m_widgets[i]->TypeName());
            // The board shows after the money widget has paid: the screen's figures are final.
            if (dynamic_cast<Board::LeaderBoardWidget*>(m_widgets[i].Get())) Write();
        }
        m_wasShown[i] = shown;
    }
}

void ResultScreenReport::Write() {
    if (!m_open) return;
    m_open = false;
    const auto money = m_args ? m_args->GetWidgetArgs<Movra::ResultScreen::MoneyProfitData>() : nullptr;
    const double coinsAfter = m_user ? m_user->CoinsCount() : 0.0;
    CustomMoneyProfitWidget* widget = m_money.Get();
    // Figures whose source is absent become 0 or an empty text. "paid" is cut to a whole number
    // after the subtraction, so it can differ by one from the two coin fields: 10.5 before and
    // 20.2 after give 9 paid, with 10 and 20 beside it.
    nlohmann::json entry = {
        {"level", m_level},
        {"widgets", m_shownOrder},
        {"reward", widget ? widget->Reward() : 0},
        {"multiplier", widget ? widget->currentMultiplier : 0},
        {"table_multiplier", money ? money->Multiplier : 0},
        {"claim", widget ? widget->PaidBy() : ""},
        {"paid", static_cast<int64_t>(coinsAfter - m_coinsBefore)},
        {"coins_before", static_cast<int64_t>(m_coinsBefore)},
        {"coins_after", static_cast<int64_t>(coinsAfter)},
        {"place_before", m_placeBefore},
        {"place_after", m_board ? m_board->PlayerPlace() : 0},
        {"points", m_board ? m_board->PlayerPoints() : 0},
    };
    Engine::Log::Info("Result screen: {}", entry.dump());
    m_report->Append("result", entry);
    // Without a board the "result" entry is still added, and "leaderboard" is left untouched.
    if (!m_board) return;
    nlohmann::json rows = nlohmann::json::array();
    for (const auto& row : m_board->LeaderBoardInfos())
        rows.push_back({{"place", row.place}, {"username", row.username}, {"flagId", row.flagId},
                        {"points", row.points}, {"isPlayer", row.isPlayer}});
    m_report->Set("leaderboard", rows);
}

}  // namespace Game::Meta
