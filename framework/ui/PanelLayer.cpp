/*
 * Tracks which panels sit on one canvas and the sorting order that canvas draws at. The list holds
 * Refs that can turn null while still in it, so counting skips null entries and removing any panel
 * also sweeps them out.
 */
#include "framework/ui/PanelLayer.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "framework/ui/UIPanel.h"

namespace Movra::UI {

void PanelLayer::Awake() {
    if (!m_canvas) m_canvas = GetGameObject()->GetComponent<Engine::UI::Canvas>();
    if (!m_canvasScaler) m_canvasScaler = GetGameObject()->GetComponent<Engine::UI::CanvasScaler>();
}

// Once there is a canvas its own value is reported, so an order set directly on it shows here and
// m_order is ignored.
int PanelLayer::LayerOrder() const { return m_canvas ? m_canvas->sortingOrder : m_order; }

bool PanelLayer::HasPanel() const { return PanelCount() > 0; }

size_t PanelLayer::PanelCount() const {
    return static_cast<size_t>(std::count_if(m_panels.begin(), m_panels.end(), [](const auto& p) { return p.Get(); }));
}

void PanelLayer::SetLayer(int order) {
    m_order = order;
    GetGameObject()->SetName(GetGameObject()->Name() + "_" + std::to_string(order));
    if (m_canvas) m_canvas->sortingOrder = order;
    GetGameObject()->SetActive(true);
}

void PanelLayer::AddPanel(UIPanel* panel) {
    if (!panel) return;
    // Adding a panel twice keeps one entry, so a single RemovePanel always suffices.
    for (const auto& p : m_panels)
        if (p.Get() == panel) return;
    m_panels.emplace_back(panel);
}

void PanelLayer::RemovePanel(UIPanel* panel) {
    m_panels.erase(std::remove_if(m_panels.begin(), m_panels.end(),
                                  [panel](const auto& p) { return !p.Get() || p.Get() == panel; }),
                   m_panels.end());
}

}  // namespace Movra::UI
