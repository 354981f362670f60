#include "framework/resultscreen/ResultScreenRegistrations.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"
#include "framework/data/DataModel.h"
#include "framework/resultscreen/LevelMultipliersConfig.h"
#include "framework/resultscreen/LosePanel.h"
#include "framework/resultscreen/MoneyProfitWidget.h"
#include "framework/resultscreen/ResultPanel.h"
#include "framework/resultscreen/ResultScreenData.h"
#include "framework/resultscreen/ResultWidgets.h"
#include "framework/resultscreen/TimerWidget.h"
#include "framework/ui/PanelFields.h"

namespace Movra::ResultScreen {

namespace {

using UI::PanelFields;
using UI::WidgetFields;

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
    [[maybe_unused]] static const auto queue = Engine::RecordDeclaration<ResultWidgetQueue>("Movra.ResultScreen.ResultWidgetQueue")
                                  .Field("m_resultWidgetItems", &ResultWidgetQueue::m_resultWidgetItems);
    static auto panel = Engine::ComponentDeclaration<ResultPanel>("Movra.ResultScreen.ResultPanel");
    PanelFields(panel)
        .Field("m_raysRectTransform", &ResultPanel::m_raysRectTransform)
        .Field("m_resultWidgetQueues", &ResultPanel::m_resultWidgetQueues);

    static auto title = Engine::ComponentDeclaration<ResultTitleWidget>("Movra.ResultScreen.ResultTitleWidget");
    WidgetFields(title).Field("m_winGroup", &ResultTitleWidget::m_winGroup).Field("m_loseGroup", &ResultTitleWidget::m_loseGroup);
    static auto level = Engine::ComponentDeclaration<ResultLevelWidget>("Movra.ResultScreen.ResultLevelWidget");
    WidgetFields(level)
        .Field("m_levelText", &ResultLevelWidget::m_levelText)
        .Field("m_levelTextFormat", &ResultLevelWidget::m_levelTextFormat);
    static auto next = Engine::ComponentDeclaration<ResultNextButtonWidget>("Movra.ResultScreen.ResultNextButtonWidget");
    WidgetFields(next).Field("m_nextButton", &ResultNextButtonWidget::m_nextButton);
    static auto timer = Engine::ComponentDeclaration<TimerWidget>("Movra.ResultScreen.TimerWidget");
    WidgetFields(timer).Field("m_timerText", &TimerWidget::m_timerText).Field("m_fillImage", &TimerWidget::m_fillImage);

    static auto money = Engine::ComponentDeclaration<MoneyProfitWidget>("Movra.ResultScreen.MoneyProfitWidget");
    WidgetFields(money)
        .Field("m_placementPopupName", &MoneyProfitWidget::m_placementPopupName)
        .Field("m_moneyText", &MoneyProfitWidget::m_moneyText)
        .Field("m_NoThanksButton", &MoneyProfitWidget::m_NoThanksButton)
        .Field("m_multiplierGroup", &MoneyProfitWidget::m_multiplierGroup)
        .Field("m_multiplierYesButton", &MoneyProfitWidget::m_multiplierYesButton)
        .Field("m_multiplierTitleText", &MoneyProfitWidget::m_multiplierTitleText)
        .Field("m_multiplierProfitText", &MoneyProfitWidget::m_multiplierProfitText)
        .Field("m_noMultiplierGroup", &MoneyProfitWidget::m_noMultiplierGroup)
        .Field("m_continueButton", &MoneyProfitWidget::m_continueButton)
        .Field("m_replayButton", &MoneyProfitWidget::m_replayButton)
        .Field("m_continueShortButton", &MoneyProfitWidget::m_continueShortButton)
        .Field("m_replayShortButton", &MoneyProfitWidget::m_replayShortButton)
        .Field("m_isShortNoMultiplier", &MoneyProfitWidget::m_isShortNoMultiplier)
        .Field("m_isReplayButton", &MoneyProfitWidget::m_isReplayButton)
        .Field("m_coinsPanelAnchorPosition", &MoneyProfitWidget::m_coinsPanelAnchorPosition);
    static auto lose = Engine::ComponentDeclaration<LosePanel>("Movra.ResultScreen.LosePanel");
    LosePanelFields(lose);
    static auto restart = Engine::ComponentDeclaration<RestartPanel>("Movra.ResultScreen.RestartPanel");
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
