#include "framework/ui/CustomGameCoinsPanel.h"

#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "framework/data/NumberFormat.h"

namespace UI::Panels {

void CustomGameCoinsPanel::Inject(Engine::DI::Container& container) {
    UIPanel::Inject(container);
    m_source = container.TryResolve<Movra::UI::ILevelCoinsSource>();
}

void CustomGameCoinsPanel::SetShowedCoins(double value) {
    m_lastCoinsCount = value;
    if (m_coinsValue) m_coinsValue->text = Movra::Utils::FormatNumber(value, m_defaultFormat);
    RebuildTransforms();
}

void CustomGameCoinsPanel::RebuildTransforms() {
    // One pass lays out the content box and its row now.
    Engine::UI::LayoutRebuilder::ForceRebuildLayoutImmediate(m_contentRectTransform.Get());
}

void CustomGameCoinsPanel::ShowPanel(bool showInstance) {
    UIPanel::ShowPanel(showInstance);
    if (!m_source) {
        Engine::Log::Error("{} has no level coins to follow; it shows 0", Describe());
        SetShowedCoins(0.0);
        return;
    }
    // Delivered once at once, which shows the current count; then every change while shown.
    Subscribe(m_source->CoinsCountReactive(), [this](const double& value) { OnCoinsChanged(value); });
}

void CustomGameCoinsPanel::OnCoinsChanged(double value) { SetShowedCoins(value); }

}  // namespace UI::Panels
