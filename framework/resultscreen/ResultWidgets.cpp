/*
 * Fills three result-screen widgets, each handing the shown data to its base class first and then
 * writing it to the scene: a win or lose group, a level label and a next button. The button needs
 * the UI manager from Inject, and its listener lives from ShowWidget until the first press or
 * HideWidget.
 */
#include "framework/resultscreen/ResultWidgets.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"
#include "framework/resultscreen/ResultPanel.h"
#include "framework/ui/UIManager.h"

namespace Movra::ResultScreen {

std::string FormatWithValue(const std::string& format, const std::string& value) {
    try {
        // The format is an editable string, so it is parsed at run time and a bad one throws here;
        // "Level {0}" with "7" gives "Level 7".
        return fmt::format(fmt::runtime(format), value);
    } catch (const fmt::format_error& error) {
        Engine::Log::Error("Text format '{}' is broken ({}); showing the value alone", format, error.what());
        return value;
    }
}

void ResultTitleWidget::ShowWidget(UI::PanelDataPtr widgetData, bool immediate) {
    UiAnimatedWidgetOf::ShowWidget(std::move(widgetData), immediate);
    // Without data the result counts as a loss, so the lose group is shown.
    const bool win = Data() && Data()->IsWin;
    if (auto* group = m_winGroup.Get()) group->SetActive(win);
    if (auto* group = m_loseGroup.Get()) group->SetActive(!win);
}

void ResultLevelWidget::ShowWidget(UI::PanelDataPtr widgetData, bool immediate) {
    UiAnimatedWidgetOf::ShowWidget(std::move(widgetData), immediate);
    if (auto* text = m_levelText.Get(); text && Data())
        text->text = FormatWithValue(m_levelTextFormat, std::to_string(Data()->LevelNumber));
}

void ResultNextButtonWidget::Inject(Engine::DI::Container& container) {
    m_uiManager = container.TryResolve<UI::UIManager>().get();
}

void ResultNextButtonWidget::ShowWidget(UI::PanelDataPtr widgetData, bool immediate) {
    UiAnimatedWidget::ShowWidget(std::move(widgetData), immediate);
    // A second show with no hide between starts again from no listener.
    m_click.Disconnect();
    if (auto* button = m_nextButton.Get()) m_click = button->AddListener([this] { OnNextClick(); });
}

void ResultNextButtonWidget::HideWidget(bool immediate) {
    m_click.Disconnect();
    UiAnimatedWidget::HideWidget(immediate);
}

void ResultNextButtonWidget::OnNextClick() {
    m_click.Disconnect();  // one press per show
    if (UI::UIManager* manager = m_uiManager.Get()) ResultPanel::HideIfShown(*manager);
}

}  // namespace Movra::ResultScreen
