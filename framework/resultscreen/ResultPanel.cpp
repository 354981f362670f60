#include "framework/resultscreen/ResultPanel.h"

#include <typeinfo>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "framework/gamecore/SessionArgs.h"
#include "framework/ui/UIManager.h"

namespace Movra::ResultScreen {

void ResultPanel::HideIfShown(UI::UIManager& manager) {
    if (auto* panel = manager.TryGetPanel<ResultPanel>(); panel && panel->State == PanelState::Show)
        manager.HidePanel(panel->PanelId);
}

void ResultPanel::ShowPanel(bool showInstance) {
    UIPanel::ShowPanel(showInstance);
    if (auto* rays = m_raysRectTransform.Get()) rays->SetActive(true);
    // A second show starts over: nothing of the first one's chains survives.
    Subscribers.FreeAllSubscribers();
    HideActiveWidgets();
    for (const auto& queue : m_resultWidgetQueues) SetupQueue(queue);
}

void ResultPanel::HidePanel(bool hideInstance) {
    // Chains go first, so hiding a widget here does not start its successor.
    Subscribers.FreeAllSubscribers();
    HideActiveWidgets();
    if (auto* rays = m_raysRectTransform.Get()) rays->SetActive(false);
    UIPanel::HidePanel(hideInstance);
}

void ResultPanel::OnDestroy() {
    Subscribers.FreeAllSubscribers();
    UIPanel::OnDestroy();
}

void ResultPanel::HideActiveWidgets() {
    for (const auto& queue : m_resultWidgetQueues)
        for (const auto& ref : queue.m_resultWidgetItems)
            if (auto* widget = ref.Get(); widget && widget->GetGameObject()->ActiveSelf()) widget->HideWidget(true);
}

UI::PanelDataPtr ResultPanel::DataFor(const UI::UiAnimatedWidget& widget) const {
    const std::type_index type = widget.RequiredPanelDataType();
    if (type == std::type_index(typeid(void)) || !Data() || !Data()->Args) return nullptr;
    return Data()->Args->GetWidgetArgs(type);
}

void ResultPanel::SetupQueue(const ResultWidgetQueue& queue) {
    std::vector<UI::UiAnimatedWidget*> widgets;
    for (const auto& ref : queue.m_resultWidgetItems)
        if (auto* widget = ref.Get()) widgets.push_back(widget);
    // Widgets whose data the session lacks never show.
    for (size_t i = widgets.size(); i-- > 0;) {
        const std::type_index type = widgets[i]->RequiredPanelDataType();
        if (type != std::type_index(typeid(void)) && !DataFor(*widgets[i])) widgets.erase(widgets.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (widgets.empty()) return;
    for (size_t k = 1; k < widgets.size(); ++k) {
        UI::UiAnimatedWidget* previous = widgets[k - 1];
        UI::UiAnimatedWidget* next = widgets[k];
        Engine::Ref<UI::UiAnimatedWidget> nextRef(next);
        Subscribers.Add(previous->IsShowed.SubscribeSkipCurrent([this, previous, nextRef](const bool& shown) {
                            if (shown) return;
                            Subscribers.FreeSubscribers(previous);
                            UI::UiAnimatedWidget* widget = nextRef.Get();
                            if (!widget) return;
                            widget->GetGameObject()->SetActive(true);
                            widget->ShowWidget(DataFor(*widget), false);
                        }),
                        previous);
        next->GetGameObject()->SetActive(false);
    }
    widgets.front()->GetGameObject()->SetActive(true);
    widgets.front()->ShowWidget(DataFor(*widgets.front()), false);
}

}  // namespace Movra::ResultScreen
