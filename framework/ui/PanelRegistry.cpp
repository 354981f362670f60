/*
 * Collects the maps from panel class name to asset id that providers register, and merges them
 * into one lookup table. BuildPanelRegistry copies the entries present when it is called, so a
 * later Register or Unregister does not change a table already built. The provider list stores
 * bare pointers, so each map must stay alive while it is registered.
 */
#include "framework/ui/PanelRegistry.h"

#include <algorithm>

#include "framework/commands/ICommand.h"

namespace Movra::UI {

namespace {
// The list is created on first use, so Register can run from a static initialiser in another
// source file whatever the initialisation order.
std::vector<std::pair<std::string, const PanelGuidMap*>>& Providers() {
    static std::vector<std::pair<std::string, const PanelGuidMap*>> providers;
    return providers;
}
}  // namespace

void UIPanelsGuidProviders::Register(std::string providerName, const PanelGuidMap* panels) {
    if (!panels) return;
    auto& all = Providers();
    // Registering a known name again swaps its map but keeps its place in the list, and with it
    // its priority over later providers.
    for (auto& entry : all) {
        if (entry.first == providerName) {
            entry.second = panels;
            return;
        }
    }
    all.emplace_back(std::move(providerName), panels);
}

void UIPanelsGuidProviders::Unregister(std::string_view providerName) {
    auto& all = Providers();
    all.erase(std::remove_if(all.begin(), all.end(), [&](const auto& e) { return e.first == providerName; }),
              all.end());
}

const std::vector<std::pair<std::string, const PanelGuidMap*>>& UIPanelsGuidProviders::All() { return Providers(); }

std::string PanelFullName(const std::type_info& type) { return Movra::Core::Commands::DottedTypeName(type); }

std::unordered_map<std::string, std::string> BuildPanelRegistry() {
    std::unordered_map<std::string, std::string> registry;
    const auto& providers = UIPanelsGuidProviders::All();
    // The built-in map is a fallback, not a base: a single registered provider, even one with an
    // empty map, leaves these entries out.
    if (providers.empty()) {
        for (const auto& [name, id] : Meta::UI::UIPanels::Panels) registry.emplace(name, id);
        return registry;
    }
    for (const auto& [provider, panels] : providers)
        for (const auto& [name, id] : *panels) registry.emplace(name, id);  // the first to name a class wins
    return registry;
}

}  // namespace Movra::UI

namespace Meta::UI {
// The framework's own panels (ids of assets/catalogue.json).
const Movra::UI::PanelGuidMap UIPanels::Panels = {
    {"Meta.UI.MessageBoards.LoadingPanel", "ff2bb62757073c44e4a0f644820a2dd1"},
    {"Movra.Modules.Core.UI.MessageBoards.ConfirmPopupPanel", "4949a4f2d867d0eb2dcf975d85488cc7"},
    {"Movra.Modules.Core.UI.MessageBoards.DialoguePopupPanel", "d2e5c009703bf5ac27d6df969af659e1"},
    {"Movra.Modules.Core.UI.MessageBoards.NotificationPopupPanel", "efd548e07f240b06d76844830c6fcbb9"},
};
}  // namespace Meta::UI
