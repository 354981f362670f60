#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace Engine::UI {
class Canvas;
class CanvasScaler;
}  // namespace Engine::UI

namespace Movra::UI {

class UIPanel;

// One sorting layer of panels: a canvas whose sorting order is the layer's
// order. It exists only while it holds panels.
class PanelLayer final : public Engine::Component {
public:
    std::string TypeName() const override { return "PanelLayer"; }

    Engine::Ref<Engine::UI::Canvas> m_canvas;
    Engine::Ref<Engine::UI::CanvasScaler> m_canvasScaler;

    int LayerOrder() const;
    bool HasPanel() const;
    Engine::UI::Canvas* Canvas() const { return m_canvas.Get(); }
    Engine::UI::CanvasScaler* CanvasScaler() const { return m_canvasScaler.Get(); }
    // Renames the object "{name}_{order}", sets the canvas's sorting order and activates it.
    void SetLayer(int order);
    void AddPanel(UIPanel* panel);
    void RemovePanel(UIPanel* panel);
    size_t PanelCount() const;

protected:
    void Awake() override;

private:
    std::vector<Engine::Ref<UIPanel>> m_panels;
    int m_order = 0;
};

}  // namespace Movra::UI
