/*
 * Declares the game core's enum, records, configurations and components under fixed text names,
 * then registers the framework states as state machine behaviours. RegisterGameCoreTypes is the
 * entry point and may be called repeatedly: the declarations run once behind a static, while the
 * behaviours are checked by name on each call. The text names are separate from the C++
 * identifiers, so renaming a class or member must leave its string alone if existing data is still
 * to match.
 */
#include "framework/gamecore/GameCoreRegistrations.h"

#include "engine/anim/StateMachineBehaviour.h"
#include "engine/scene/ComponentRegistry.h"
#include "framework/gamecore/GameCoreConfig.h"
#include "framework/gamecore/GameCoreModule.h"
#include "framework/modules/LoaderConfigs.h"
#include "framework/gamecore/LevelInfo.h"
#include "framework/gamecore/LevelLoader.h"
#include "framework/gamecore/Levels/LevelsConfig.h"
#include "framework/gamecore/Levels/RepeatLevelsConfig.h"
#include "framework/gamecore/LevelsConfigAddressable.h"
#include "framework/gamecore/States/LevelEndStates.h"
#include "framework/gamecore/States/LevelStartState.h"
#include "framework/gamecore/States/LoadingState.h"
#include "framework/gamecore/States/MenuState.h"
#include "framework/gamecore/States/SubLevelStartState.h"

namespace Movra::GameCore {

namespace {

using Core::Analytics::RemoteBoolField;
using Core::Analytics::RemoteConfigDeclaration;
using Core::Analytics::RemoteJSONField;

// Each declaration is a static local, made on the first run and kept until the program ends. The
// order goes from parts to wholes: the enum before the record that uses it, records and repeat
// strategies before the level catalogue, and the catalogue before GameCoreConfig. The variables
// are not read again; the void casts at the end only prevent unused-variable warnings.
void DeclareTypes() {
    using namespace Main;
    using Levels::LevelsConfig;
    using Gameplay::LevelsConfigAddressable;

    // Pairs each text with its enumerator; a new ResultScreenType value needs a pair here to have
    // a text name.
    static const Engine::EnumDeclaration<ResultScreenType> resultType{{"Undefined", ResultScreenType::Undefined},
                                                                      {"Result", ResultScreenType::Result},
                                                                      {"Module", ResultScreenType::Module},
                                                                      {"UiPanel", ResultScreenType::UiPanel}};
    static const auto resultItem = Engine::RecordDeclaration<ResultScreenItem>("Movra.GameCore.Main.ResultScreenItem")
                                       .Field("m_resultType", &ResultScreenItem::m_resultType)
                                       .Field("m_moduleName", &ResultScreenItem::m_moduleName)
                                       .Field("m_panelReference", &ResultScreenItem::m_panelReference)
                                       .Field("m_onDefeat", &ResultScreenItem::m_onDefeat)
                                       .Field("m_onWin", &ResultScreenItem::m_onWin);
    // The data names differ from the members here: "level_id" fills LevelId and "sublevel_ids"
    // fills SubLevels. The catalogue's Levels list below is validated as a vector of this record.
    static const auto levelEntry = Engine::RecordDeclaration<Levels::LevelConfig>("Movra.GameCore.Levels.LevelConfig")
                                       .Field("level_id", &Levels::LevelConfig::LevelId)
                                       .Field("repeat_level", &Levels::LevelConfig::RepeatLevel)
                                       .Field("sublevel_ids", &Levels::LevelConfig::SubLevels);
    // The "LevelInfoEntry" name keeps this nested record apart from the LevelInfo component, which
    // is declared further down as "Movra.GameCore.Gameplay.LevelInfo".
    static const auto levelInfo =
        Engine::RecordDeclaration<LevelsConfigAddressable::LevelInfo>("Movra.GameCore.Gameplay.LevelInfoEntry")
            .Field("Name", &LevelsConfigAddressable::LevelInfo::Name)
            .Field("NeedInstantiate", &LevelsConfigAddressable::LevelInfo::NeedInstantiate);

    // The four repeat strategies are declared by name alone, with no fields listed, ahead of the
    // catalogue and its m_repeatLevelsConfig field.
    static const auto strategyQueue =
        Engine::ConfigDeclaration<Levels::RepeatQueueLevelsConfig>("Movra.GameCore.Levels.RepeatQueueLevelsConfig");
    static const auto strategyRandom =
        Engine::ConfigDeclaration<Levels::RepeatRandomLevelsConfig>("Movra.GameCore.Levels.RepeatRandomLevelsConfig");
    static const auto strategyHalf = Engine::ConfigDeclaration<Levels::RepeatRandomHalfLevelsConfig>(
        "Movra.GameCore.Levels.RepeatRandomHalfLevelsConfig");
    static const auto strategyUnique = Engine::ConfigDeclaration<Levels::RepeatRandomUniqueLevelsConfig>(
        "Movra.GameCore.Levels.RepeatRandomUniqueLevelsConfig");

    // Only the level list has a remote key. Its JSON is tied to the LevelConfig vector type and to
    // LevelsConfig::Problem as the check, so a change to the record's fields affects remote data
    // as well as assets.
    static const auto levels =
        RemoteConfigDeclaration<LevelsConfig>("Movra.GameCore.Levels.LevelsConfig")
            .Field("m_repeatLevelsConfig", &LevelsConfig::m_repeatLevelsConfig)
            .Field("Levels", &LevelsConfig::Levels,
                   RemoteJSONField("levels_config_list").Validate<std::vector<Levels::LevelConfig>>(&LevelsConfig::Problem));
    // A plain configuration declaration, unlike its neighbours: neither list has a remote key.
    static const auto addressable =
        Engine::ConfigDeclaration<LevelsConfigAddressable>("Movra.GameCore.Gameplay.LevelsConfigAddressable")
            .Field("Levels", &LevelsConfigAddressable::Levels)
            .Field("LevelInfos", &LevelsConfigAddressable::LevelInfos);

    // A new setting needs a line here as well as a member in the class. m_injected is left out
    // because it is run-time state, not configuration.
    static const auto gameCore = RemoteConfigDeclaration<GameCoreConfig>("Movra.GameCore.Main.GameCoreConfig")
                                     .Field("UnloadLevelBeforeResult", &GameCoreConfig::UnloadLevelBeforeResult)
                                     .Field("LevelPreLoads", &GameCoreConfig::LevelPreLoads)
                                     .Field("ShowMenu", &GameCoreConfig::ShowMenu)
                                     .Field("ShowLevelOnMenu", &GameCoreConfig::ShowLevelOnMenu)
                                     .Field("ShowRateUs", &GameCoreConfig::ShowRateUs)
                                     .Field("ShowResultScreen", &GameCoreConfig::ShowResultScreen)
                                     .Field("Restarts", &GameCoreConfig::Restarts)
                                     .Field("m_levelsConfig", &GameCoreConfig::m_levelsConfig)
                                     .Field("m_levelsConfigAddressable", &GameCoreConfig::m_levelsConfigAddressable)
                                     .Field("m_retryTimerSeconds", &GameCoreConfig::m_retryTimerSeconds)
                                     .Field("m_resultScreenItems", &GameCoreConfig::m_resultScreenItems)
                                     .Field("m_showLosePanelOnLose", &GameCoreConfig::m_showLosePanelOnLose);
    // Each switch has two names, the field name and the remote key, such as "SendEventGameStart"
    // and "send_event_game_start". They are spelled out separately, so changing one does not
    // change the other.
    static const auto analytics =
        RemoteConfigDeclaration<GameCoreAnalyticsConfig>("Movra.GameCore.Main.GameCoreAnalyticsConfig")
            .Field("SendEventGameStart", &GameCoreAnalyticsConfig::SendEventGameStart,
                   RemoteBoolField("send_event_game_start"))
            .Field("SendEventGameFail", &GameCoreAnalyticsConfig::SendEventGameFail,
                   RemoteBoolField("send_event_game_fail"))
            .Field("SendEventCompleteLevel", &GameCoreAnalyticsConfig::SendEventCompleteLevel,
                   RemoteBoolField("send_event_complete_level"))
            .Field("SendEventCompleteLoad", &GameCoreAnalyticsConfig::SendEventCompleteLoad,
                   RemoteBoolField("send_event_complete_load"));

    static const auto levelInfoComponent =
        Engine::ComponentDeclaration<Gameplay::LevelInfo>("Movra.GameCore.Gameplay.LevelInfo");
    // Just the root and the level object are declared as fields of the loader; its other state,
    // such as the last loaded level id, is not.
    static const auto loader = Engine::ComponentDeclaration<Gameplay::LevelLoader>("Movra.GameCore.Gameplay.LevelLoader")
                                   .Field("m_levelRoot", &Gameplay::LevelLoader::m_levelRoot)
                                   .Field("m_levelObject", &Gameplay::LevelLoader::m_levelObject);
    (void)resultType, (void)resultItem, (void)levelEntry, (void)levelInfo, (void)strategyQueue, (void)strategyRandom;
    (void)strategyHalf, (void)strategyUnique, (void)levels, (void)addressable, (void)gameCore, (void)analytics;
    (void)levelInfoComponent, (void)loader;
}

}  // namespace

void RegisterGameCoreTypes() {
    // The comma operator runs the three steps from left to right, module types first, and the
    // final `true` initialises the static, so later calls skip them all. If a step throws, the
    // static stays uninitialised and the next call tries again.
    static const bool declared = (Movra::Modules::RegisterModuleTypes(), DeclareTypes(), Main::RegisterGameCoreModule(), true);
    (void)declared;
    using namespace Gameplay::States;
    // This part is outside the static and runs on every call.
    auto& behaviours = Engine::StateMachineBehaviourRegistry::Global();
    // The pointer argument serves only to deduce T and is never dereferenced: passing a null
    // MenuState pointer leads to Register<MenuState>. A name already in the registry keeps the
    // behaviour it has.
    auto add = [&behaviours]<typename T>(const char* name, T*) {
        if (!behaviours.Contains(name)) behaviours.Register<T>(name);
    };
    // Behaviours go by the bare class name, without the namespace prefix used for the types above.
    // A further framework state needs its own line here.
    add("LoadingState", static_cast<LoadingState*>(nullptr));
    add("MenuState", static_cast<MenuState*>(nullptr));
    add("LevelStartState", static_cast<LevelStartState*>(nullptr));
    add("SubLevelStartState", static_cast<SubLevelStartState*>(nullptr));
    add("SubLevelCompleteState", static_cast<SubLevelCompleteState*>(nullptr));
    add("LevelCompleteState", static_cast<LevelCompleteState*>(nullptr));
    add("LevelFailState", static_cast<LevelFailState*>(nullptr));
}

}  // namespace Movra::GameCore
