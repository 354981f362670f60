#pragma once

#include <vector>

#include "engine/scene/Object.h"
#include "framework/commands/SubscriptionStage.h"
#include "framework/resultscreen/WidgetData.h"
#include "framework/ui/UIPanel.h"
#include "framework/ui/Widgets.h"

namespace Engine {
class GameObject;
}

namespace Movra::ResultScreen {

// Widgets that show one after another: each next one when the one before hides.
struct ResultWidgetQueue {
    std::vector<Engine::Ref<UI::UiAnimatedWidget>> m_resultWidgetItems;
};

// The result screen: plays its queues side by side, showing only the widgets
// whose data the session record carries.
class ResultPanel : public UI::UiPanel<ResultPanelData> {
public:
    std::string TypeName() const override { return "ResultPanel"; }

    Engine::Ref<Engine::GameObject> m_raysRectTransform;  // optional decoration
    std::vector<ResultWidgetQueue> m_resultWidgetQueues;
    Core::SubscribersContainer Subscribers;  // keyed by the widget whose hide starts the next

    void ShowPanel(bool showInstance) override;
    void HidePanel(bool hideInstance) override;

    static void Register();
    // Hides the manager's result panel when it is fully shown.
    static void HideIfShown(UI::UIManager& manager);

protected:
    void OnDestroy() override;

private:
    void HideActiveWidgets();
    void SetupQueue(const ResultWidgetQueue& queue);
    UI::PanelDataPtr DataFor(const UI::UiAnimatedWidget& widget) const;
};

}  // namespace Movra::ResultScreen
