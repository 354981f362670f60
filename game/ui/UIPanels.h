#pragma once

#include "framework/ui/PanelRegistry.h"

namespace Game::UI {

// The game's panel registry: panel class full name -> asset id of
// assets/catalogue.json. Panels whose classes are not written yet point at
// the shared placeholder panel (kPlaceholderPanel).
struct UIPanels {
    static constexpr const char* kPlaceholderPanel = "8f970161612a9c05d62ac8118dd1215f";
    static const Movra::UI::PanelGuidMap Panels;

    // Makes the map a registry provider; call before the panel manager is
    // created (the application does, before its container builds). Idempotent.
    static void Register();
};

}  // namespace Game::UI
