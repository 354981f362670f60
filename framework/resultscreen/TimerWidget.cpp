/*
 * Counts the data's seconds down frame by frame while running and not paused. ShowWidget resets
 * the state, Update subtracts the frame time and passes the rest to Show, and running out stops
 * the count before the data's handler is called.
 */
#include "framework/resultscreen/TimerWidget.h"

#include <cmath>
#include <string>

#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"

namespace Movra::ResultScreen {

void TimerWidget::ShowWidget(UI::PanelDataPtr widgetData, bool immediate) {
    UiAnimatedWidgetOf::ShowWidget(std::move(widgetData), immediate);
    m_total = Data() ? Data()->Seconds : 0.0f;
    m_remaining = m_total;
    // No real count is -1, so the first Show writes the label.
    m_shownSeconds = -1;
    m_running = true;
    m_firstFrame = true;
    m_paused = false;
}

void TimerWidget::HideWidget(bool immediate) {
    m_running = false;
    UiAnimatedWidgetOf::HideWidget(immediate);
}

void TimerWidget::Show(float remaining) {
    // Rounds up: 2.1 seconds left reads 3, and 0 appears only once time is out.
    const int seconds = remaining > 0.0f ? static_cast<int>(std::ceil(remaining)) : 0;
    if (seconds != m_shownSeconds) {  // text only changes once a second
        m_shownSeconds = seconds;
        if (auto* text = m_timerText.Get()) text->text = std::to_string(seconds);
    }
    if (auto* fill = m_fillImage.Get()) fill->fillAmount = (remaining > 0.0f && m_total > 0.0f) ? remaining / m_total : 0.0f;
}

void TimerWidget::Update() {
    if (!m_running || m_paused) return;
    if (!m_firstFrame) m_remaining -= Engine::Time::deltaTime;
    m_firstFrame = false;
    if (m_remaining > 0.0f) {
        Show(m_remaining);
        return;
    }
    Show(0.0f);
    // Cleared before the handler runs, so a handler that shows the widget again keeps its new
    // count running.
    m_running = false;
    // Held by value: the handler may hide this widget and drop its data.
    auto data = Data();
    if (data && data->EventTimerFinished) data->EventTimerFinished(*this);
}

}  // namespace Movra::ResultScreen
