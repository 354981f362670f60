#pragma once

#include <string>

#include "engine/core/Event.h"
#include "engine/scene/Object.h"
#include "framework/resultscreen/WidgetData.h"
#include "framework/ui/Widgets.h"

namespace Engine {
class GameObject;
namespace UI {
class Text;
}
}  // namespace Engine

namespace Movra::UI {
class UIManager;
}

namespace Movra::ResultScreen {

// "Won" or "lost": the group matching the session's result is active.
class ResultTitleWidget : public UI::UiAnimatedWidgetOf<ResultTitleWidgetData> {
public:
    std::string TypeName() const override { return "ResultTitleWidget"; }
    Engine::Ref<Engine::GameObject> m_winGroup;
    Engine::Ref<Engine::GameObject> m_loseGroup;
    void ShowWidget(UI::PanelDataPtr widgetData, bool immediate) override;
};

// The number of the level just played.
class ResultLevelWidget : public UI::UiAnimatedWidgetOf<ResultLevelWidgetData> {
public:
    std::string TypeName() const override { return "ResultLevelWidget"; }
    Engine::Ref<Engine::UI::Text> m_levelText;
    std::string m_levelTextFormat = "Level {0}";
    void ShowWidget(UI::PanelDataPtr widgetData, bool immediate) override;
};

// A next button (no data): pressing it once hides the result panel.
class ResultNextButtonWidget : public UI::UiAnimatedWidget {
public:
    std::string TypeName() const override { return "ResultNextButtonWidget"; }
    Engine::Ref<UI::ButtonWidget> m_nextButton;

    void Inject(Engine::DI::Container& container) override;
    void ShowWidget(UI::PanelDataPtr widgetData, bool immediate) override;
    void HideWidget(bool immediate) override;
    void OnNextClick();

private:
    Engine::Ref<UI::UIManager> m_uiManager;
    Engine::Connection m_click;
};

// `format` with {0} replaced by `value`; a broken format shows the value alone.
std::string FormatWithValue(const std::string& format, const std::string& value);

}  // namespace Movra::ResultScreen
