#include "framework/resultscreen/ResultScreenSessionFiller.h"

#include "engine/di/Container.h"
#include "framework/data/User.h"
#include "framework/gamecore/SessionArgs.h"
#include "framework/resultscreen/LevelMultipliersConfig.h"
#include "framework/resultscreen/ResultScreenData.h"
#include "framework/resultscreen/WidgetData.h"

namespace Movra::ResultScreen {

ResultScreenSessionFiller::ResultScreenSessionFiller(
    Engine::DI::Container& container, std::shared_ptr<::Modules::Core::Modules::Scripts::Model::User::User> user,
    std::shared_ptr<ResultScreenData> resultScreenData, std::shared_ptr<LevelMultipliersConfig> multipliers)
    : m_user(std::move(user)), m_resultScreenData(std::move(resultScreenData)), m_multipliers(std::move(multipliers)) {
    m_session = container.Signals().Subscribe<GameCore::Gameplay::SessionArgs>(
        [this](GameCore::Gameplay::SessionArgs& args) { Fill(args); });
}

void ResultScreenSessionFiller::Fill(GameCore::Gameplay::SessionArgs& args) {
    const int levelNumber = m_user ? m_user->Data().CurrentLevelNumber : 1;
    // The title follows the session's outcome each time: a session lives from
    // the level's start, so a revived fail leaves its record behind for the win.
    args.GetOrCreateWidgetArgs<ResultTitleWidgetData>()->IsWin = args.IsWin;
    if (!args.GetWidgetArgs<ResultLevelWidgetData>())
        args.GetOrCreateWidgetArgs<ResultLevelWidgetData>()->LevelNumber = levelNumber;
    auto money = args.GetOrCreateWidgetArgs<MoneyProfitData>();
    money->IsWin = args.IsWin;
    const int tryIndex = m_resultScreenData ? m_resultScreenData->ProfitMultiplierTryIndex() : 0;
    money->Multiplier = m_multipliers ? m_multipliers->GetLevelMultiplier(levelNumber - 1, tryIndex) : 1;
}

}  // namespace Movra::ResultScreen
