#pragma once

#include <map>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Movra::UI {

// Panel class full name ("Game.UI.Panels.Menu.CustomMenuPanel") -> panel asset id.
using PanelGuidMap = std::vector<std::pair<std::string, std::string>>;

// The classes that provide a "Panels" map. There is no attribute scan here:
// a provider registers its map at start-up, before the panel manager is
// injected. Providers are read in registration order; the first to name a
// class wins. With no provider the framework's default registry is used.
class UIPanelsGuidProviders {
public:
    static void Register(std::string providerName, const PanelGuidMap* panels);
    static void Unregister(std::string_view providerName);
    static const std::vector<std::pair<std::string, const PanelGuidMap*>>& All();
};

// The dotted full name of a panel class ("Movra.UI.Foo" for Movra::UI::Foo).
std::string PanelFullName(const std::type_info& type);

// Builds the registry from the providers (or the default registry).
std::unordered_map<std::string, std::string> BuildPanelRegistry();

}  // namespace Movra::UI

namespace Meta::UI {
// The framework's built-in registry of its standard panels.
struct UIPanels {
    static const Movra::UI::PanelGuidMap Panels;
};
}  // namespace Meta::UI
