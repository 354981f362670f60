#pragma once

#include "engine/scene/Object.h"
#include "framework/resultscreen/WidgetData.h"
#include "framework/ui/Widgets.h"

namespace Engine::UI {
class Image;
class Text;
}  // namespace Engine::UI

namespace Movra::ResultScreen {

// A count-down in whole seconds with a fill; calls the data's
// EventTimerFinished once it runs out.
class TimerWidget : public UI::UiAnimatedWidgetOf<TimerWidgetData> {
public:
    std::string TypeName() const override { return "TimerWidget"; }

    Engine::Ref<Engine::UI::Text> m_timerText;
    Engine::Ref<Engine::UI::Image> m_fillImage;

    void ShowWidget(UI::PanelDataPtr widgetData, bool immediate) override;
    void HideWidget(bool immediate) override;
    // A paused count-down keeps its time (the lose panel pauses it during its video).
    void SetPaused(bool paused) { m_paused = paused; }
    bool IsRunning() const { return m_running; }
    float Remaining() const { return m_remaining; }

protected:
    void Update() override;

private:
    void Show(float remaining);

    float m_total = 0.0f;
    float m_remaining = 0.0f;
    int m_shownSeconds = -1;
    bool m_running = false;
    bool m_firstFrame = false;
    bool m_paused = false;
};

}  // namespace Movra::ResultScreen
