#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Object.h"
#include "framework/ui/ILevelCoinsSource.h"
#include "framework/ui/UIPanel.h"

namespace Engine::UI {
class HorizontalLayoutGroup;
class RectTransform;
class Text;
}  // namespace Engine::UI

namespace UI::Panels {

// The in-level coin counter: follows the coins collected in the current
// level as they change, without any effect.
class CustomGameCoinsPanel : public Movra::UI::UIPanel {
public:
    std::string TypeName() const override { return "UI.Panels.CustomGameCoinsPanel"; }

    // ---- editor data ----
    std::string m_defaultFormat = "0.00";
    Engine::Ref<Engine::UI::Text> m_coinsValue;
    Engine::Ref<Engine::UI::RectTransform> m_contentRectTransform;
    Engine::Ref<Engine::UI::HorizontalLayoutGroup> m_contentLayoutGroup;
    std::vector<Engine::Ref<Engine::UI::RectTransform>> rebuildTransforms;

    void Inject(Engine::DI::Container& container) override;
    // Tests and tools: the source Inject would resolve.
    void SetSource(std::shared_ptr<Movra::UI::ILevelCoinsSource> source) { m_source = std::move(source); }

    void ShowPanel(bool showInstance) override;

    double ShowedCoins() const { return m_lastCoinsCount; }
    void SetShowedCoins(double value);

private:
    void OnCoinsChanged(double value);
    void RebuildTransforms();

    std::shared_ptr<Movra::UI::ILevelCoinsSource> m_source;
    double m_lastCoinsCount = 0.0;
};

}  // namespace UI::Panels
