#include "framework/resultscreen/ResultScreenRegistrations.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"
#include "framework/data/DataModel.h"
#include "framework/resultscreen/LevelMultipliersConfig.h"
#include "framework/resultscreen/LosePanel.h"
#include "framework/resultscreen/ResultPanel.h"
#include "framework/resultscreen/ResultScreenData.h"
#include "framework/resultscreen/ResultWidgets.h"
#include "framework/resultscreen/TimerWidget.h"

namespace Movra::ResultScreen {

namespace {

template <typename T>
Engine::ComponentDeclaration<T>& PanelFields(Engine::ComponentDeclaration<T>& d) {
    return d.Field("m_layerOrder", &T::m_layerOrder).Field("m_animators", &T::m_animators);
}
template <typename T>
Engine::ComponentDeclaration<T>& WidgetFields(Engine::ComponentDeclaration<T>& d) {
    return d.Field("m_uiPanelAnimator", &T::m_uiPanelAnimator);
}

template <typename T>
void LosePanelFields(Engine::ComponentDeclaration<T>& d) {
    PanelFields(d)
        .Field("m_isReviveButtonSmall", &T::m_isReviveButtonSmall)
        .Field("m_reviveSmallButton", &T::m_reviveSmallButton)
        .Field("m_reviveDefaultButton", &T::m_reviveDefaultButton)
        .Field("m_noThanksButton", &T::m_noThanksButton)
        .Field("m_timerWidget", &T::m_timerWidget);
}

bool DeclareAll() {
    static const auto queue = Engine::RecordDeclaration<ResultWidgetQueue>("Movra.ResultScreen.ResultWidgetQueue")
                                  .Field("m_resultWidgetItems", &ResultWidgetQueue::m_resultWidgetItems);
    static auto panel = Engine::ComponentDeclaration<ResultPanel>("ResultPanel");
    PanelFields(panel)
        .Field("m_raysRectTransform", &ResultPanel::m_raysRectTransform)
        .Field("m_resultWidgetQueues", &ResultPanel::m_resultWidgetQueues);

    static auto title = Engine::ComponentDeclaration<ResultTitleWidget>("ResultTitleWidget");
    WidgetFields(title).Field("m_winGroup", &ResultTitleWidget::m_winGroup).Field("m_loseGroup", &ResultTitleWidget::m_loseGroup);
    static auto level = Engine::ComponentDeclaration<ResultLevelWidget>("ResultLevelWidget");
    WidgetFields(level)
        .Field("m_levelText", &ResultLevelWidget::m_levelText)
        .Field("m_levelTextFormat", &ResultLevelWidget::m_levelTextFormat);
    static auto next = Engine::ComponentDeclaration<ResultNextButtonWidget>("ResultNextButtonWidget");
    WidgetFields(next).Field("m_nextButton", &ResultNextButtonWidget::m_nextButton);
    static auto timer = Engine::ComponentDeclaration<TimerWidget>("TimerWidget");
    WidgetFields(timer).Field("m_timerText", &TimerWidget::m_timerText).Field("m_fillImage", &TimerWidget::m_fillImage);

    static auto lose = Engine::ComponentDeclaration<LosePanel>("LosePanel");
    LosePanelFields(lose);
    static auto restart = Engine::ComponentDeclaration<RestartPanel>("RestartPanel");
    LosePanelFields(restart);

    LevelMultipliersConfig::Register();
    Storage::DataModel<>::RegisterType<ResultScreenData>();
    return true;
}

}  // namespace

void RegisterResultScreenTypes() {
    static const bool declared = DeclareAll();
    (void)declared;
}

namespace {
// Declared at start-up too, so templates and the asset validation know the types.
const bool kDeclared = (RegisterResultScreenTypes(), true);
}  // namespace

}  // namespace Movra::ResultScreen
