#include "framework/ui/PanelRegistry.h"

#include <algorithm>

#include "framework/commands/ICommand.h"

namespace Movra::UI {

namespace {
std::vector<std::pair<std::string, const PanelGuidMap*>>& Providers() {
    static std::vector<std::pair<std::string, const PanelGuidMap*>> providers;
    return providers;
}
}  // namespace

void UIPanelsGuidProviders::Register(std::string providerName, const PanelGuidMap* panels) {
    if (!panels) return;
    auto& all = Providers();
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
    {"Meta.UI.MessageBoards.LoadingPanel", "5b0e8f3a9c2d4e71a6b8c0d2e4f61a3b"},
    {"Movra.Modules.Core.UI.MessageBoards.ConfirmPopupPanel", "8c1d2e3f4a5b6c7d8e9f0a1b2c3d4e5f"},
    {"Movra.Modules.Core.UI.MessageBoards.DialoguePopupPanel", "9d2e3f4a5b6c7d8e9f0a1b2c3d4e5f60"},
    {"Movra.Modules.Core.UI.MessageBoards.NotificationPopupPanel", "ae3f4a5b6c7d8e9f0a1b2c3d4e5f6071"},
};
}  // namespace Meta::UI
