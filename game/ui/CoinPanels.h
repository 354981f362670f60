#pragma once

namespace Engine::DI {
class Container;
}
namespace Movra::UI {
class UIManager;
}

namespace Game::UI {

// The menu's and the level's coin counter panels, shown and hidden by the
// game's panels by registry name. While a counter is still the shared
// placeholder it is left alone (a "coming soon" card over play helps nobody).
struct CoinPanels {
    static void ShowMenuCounter(Movra::UI::UIManager* manager);
    static void HideMenuCounter(Movra::UI::UIManager* manager);
    // `container` injects the counter (it finds the level's coins there).
    static void ShowGameCounter(Movra::UI::UIManager* manager, Engine::DI::Container* container);
    static void HideGameCounter(Movra::UI::UIManager* manager);
};

}  // namespace Game::UI
