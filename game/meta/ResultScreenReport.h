#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/Object.h"
#include "framework/resultscreen/ResultPanel.h"
#include "engine/di/Lifecycle.h"

namespace Engine {
class RunReport;
}
namespace Engine::DI {
class Container;
}
namespace Modules::Core::Modules::Scripts::Model::User {
class User;
}
namespace Movra::GameCore::Gameplay {
class SessionArgs;
}
namespace Movra::UI {
class UIManager;
class UiAnimatedWidget;
}
namespace Game::UI::Widgets::Leaderboard::Data {
class LeaderBoardData;
}

namespace Game::Meta {

class CustomMoneyProfitWidget;

// What each result screen did, for the run report: one "result" entry per
// screen (the widgets in the order they showed, what was offered and paid,
// the coins and the board's place around it) and the stored board under
// "leaderboard". A screen is written once, when its board shows or, without
// one, when the panel goes.
class ResultScreenReport final : public Engine::DI::IInjectable, public Engine::DI::ITickable {
public:
    void Inject(Engine::DI::Container& container) override;

    // A screen starts: the level just won, its session and the player's place
    // before the win's points. The coins are read now, before any payment.
    void Begin(int32_t level, std::shared_ptr<Movra::GameCore::Gameplay::SessionArgs> args, int32_t placeBefore);
    void Tick() override;

private:
    void Collect();
    void Write();

    std::shared_ptr<Engine::RunReport> m_report;
    std::shared_ptr<Modules::Core::Modules::Scripts::Model::User::User> m_user;
    std::shared_ptr<Game::UI::Widgets::Leaderboard::Data::LeaderBoardData> m_board;
    std::shared_ptr<Movra::UI::UIManager> m_manager;

    bool m_open = false;       // a screen began and is not written yet
    bool m_panelSeen = false;  // its panel has shown
    int32_t m_level = 0;
    int32_t m_placeBefore = 0;
    double m_coinsBefore = 0.0;
    std::shared_ptr<Movra::GameCore::Gameplay::SessionArgs> m_args;
    std::vector<Engine::Ref<Movra::UI::UiAnimatedWidget>> m_widgets;  // every queue's, in queue order
    std::vector<bool> m_wasShown;
    Engine::Ref<CustomMoneyProfitWidget> m_money;
    Engine::Ref<Movra::ResultScreen::ResultPanel> m_panel;
    nlohmann::json m_shownOrder = nlohmann::json::array();
};

}  // namespace Game::Meta
