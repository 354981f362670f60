#pragma once

#include <memory>

namespace Movra::UI {

class UIPanel;
class PanelCommand;

// A panel starts showing.
struct ShowPanelSignal {
    UIPanel* Panel = nullptr;
};
// A panel starts hiding.
struct HidePanelSignal {
    UIPanel* Panel = nullptr;
};
// The manager has started a hide command for a registered panel.
struct StartHidePanelSignal {
    UIPanel* Panel = nullptr;
    std::shared_ptr<PanelCommand> Command;
};

}  // namespace Movra::UI
