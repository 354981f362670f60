/*
 * Shows and hides the two coin counters by looking up the panel's guid under a registry name and
 * then asking the manager for its state. A request that finds no real panel, or a panel already in
 * the wanted state, does nothing.
 */
#include "game/ui/CoinPanels.h"

#include <string>

#include "framework/ui/UIManager.h"
#include "game/ui/UIPanels.h"

namespace Game::UI {

namespace {

constexpr const char* kMenuCounter = "UI.Panels.CustomCoinsPanel";
constexpr const char* kGameCounter = "UI.Panels.CustomGameCoinsPanel";

// An empty result covers a null manager, an unknown name and the placeholder. Show and Hide stop
// on it, which is also why IsShown can use the manager without a null check of its own.
std::string RealGuid(Movra::UI::UIManager* manager, const char* name) {
    if (!manager) return {};
    const auto& guids = manager->PanelGuids();
    auto it = guids.find(name);
    if (it == guids.end() || it->second == UIPanels::kPlaceholderPanel) return {};
    return it->second;
}

bool IsShown(Movra::UI::UIManager* manager, const std::string& guid) {
    Movra::UI::UIPanel* panel = manager->TryGetPanel(guid);
    return panel && panel->State == Movra::UI::UIPanel::PanelState::Show;
}

void Show(Movra::UI::UIManager* manager, const char* name, Engine::DI::Container* container = nullptr) {
    const std::string guid = RealGuid(manager, name);
    if (!guid.empty() && !IsShown(manager, guid)) manager->ShowPanel(guid, {}, container);
}

void Hide(Movra::UI::UIManager* manager, const char* name) {
    const std::string guid = RealGuid(manager, name);
    if (!guid.empty() && IsShown(manager, guid)) manager->HidePanel(guid);
}

}  // namespace

void CoinPanels::ShowMenuCounter(Movra::UI::UIManager* manager) { Show(manager, kMenuCounter); }
void CoinPanels::HideMenuCounter(Movra::UI::UIManager* manager) { Hide(manager, kMenuCounter); }
void CoinPanels::ShowGameCounter(Movra::UI::UIManager* manager, Engine::DI::Container* container) {
    // Goes first, so the level's counter takes over from the menu's.
    HideMenuCounter(manager);
    Show(manager, kGameCounter, container);
}
void CoinPanels::HideGameCounter(Movra::UI::UIManager* manager) { Hide(manager, kGameCounter); }

}  // namespace Game::UI
