#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Object.h"
#include "framework/resultscreen/WidgetData.h"
#include "framework/ui/Widgets.h"

namespace Movra::UI {
class UIManager;
}
namespace Movra::GameCore::Gameplay {
class ILevelExit;
}

namespace Game::UI::Widgets::Leaderboard {

class LeaderboardItem;
namespace Data {
class LeaderBoardData;
}

// The board after a win: the stored window, highest score in the first row
// view. At place 1 or 2 filling starts further down (firstPlaceIndex,
// secondPlaceIndex), so the player stays in the same view; views left over
// stay empty. Its button ends the result screen.
class LeaderBoardWidget : public Movra::UI::UiAnimatedWidgetOf<Movra::ResultScreen::LeaderBoardWidgetData> {
public:
    std::string TypeName() const override { return "LeaderBoardWidget"; }

    Engine::Ref<Movra::UI::ButtonWidget> button;
    std::vector<Engine::Ref<LeaderboardItem>> itemsSequence;  // row views, top first
    int32_t firstPlaceIndex = 1;   // first view filled when the player is first
    int32_t secondPlaceIndex = 2;  // ... when the player is second

    void Inject(Engine::DI::Container& container) override;
    void ShowWidget(Movra::UI::PanelDataPtr widgetData, bool immediate) override;
    void HideWidget(bool immediate) override;

    // The view the highest stored row goes to for the player's place.
    size_t FirstRowView(int32_t playerPlace) const;
    // Leaves the result screen: hides the result panel and raises return to menu.
    void OnNext();

private:
    std::shared_ptr<Data::LeaderBoardData> m_data;
    std::shared_ptr<Movra::GameCore::Gameplay::ILevelExit> m_levelExit;
    Engine::Ref<Movra::UI::UIManager> m_uiManager;
    Engine::Connection m_click;
};

}  // namespace Game::UI::Widgets::Leaderboard
