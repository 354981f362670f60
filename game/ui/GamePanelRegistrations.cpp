/*
 * Declares the panels, their widgets and the data types they use to the engine's component
 * registry, under the type names and field names that authored data refers to. RegisterAll runs
 * while the program's globals are being initialized, as the left side of a comma expression whose
 * value, true, fills g_registered. It therefore needs no call from elsewhere, but it must not lean
 * on globals of other source files being ready.
 */
#include "engine/scene/ComponentRegistry.h"
#include "framework/ui/PanelFields.h"
#include "game/ui/CustomMenuPanel.h"
#include "game/ui/DefeatPanel.h"
#include "game/ui/FoldPanel.h"
#include "game/ui/GamePanel.h"

namespace Game::UI {

namespace {

using Movra::UI::PanelFields;

void RegisterAll() {
    using namespace Panels;
    // The enum and the record come before FoldPanel, whose materialDatas field is a list of these
    // records.
    static const Engine::EnumDeclaration<Fold::FoldPanelMaterial> material{{"Blue", Fold::FoldPanelMaterial::Blue},
                                                                          {"Red", Fold::FoldPanelMaterial::Red}};
    // Never read again: building it is what declares the record, hence maybe_unused.
    [[maybe_unused]] static const auto look = Engine::RecordDeclaration<Fold::MetarialData>("Game.UI.Panels.Fold.MetarialData")
                                                  .Field("foldPanelMaterial", &Fold::MetarialData::foldPanelMaterial)
                                                  .Field("material", &Fold::MetarialData::material);
    // The declarations are static locals, so they are built once and stay alive after this
    // function returns. The string is the same one the class returns from TypeName(); change both
    // together.
    static auto fold = Engine::ComponentDeclaration<Fold::FoldPanel>("Game.UI.Panels.Fold.FoldPanel");
    PanelFields(fold)
        .Field("materialDatas", &Fold::FoldPanel::materialDatas)
        .Field("background", &Fold::FoldPanel::background)
        .Field("foldDuration", &Fold::FoldPanel::foldDuration);

    // A plain component and not a panel, so its fields are added directly, without PanelFields.
    static auto progress = Engine::ComponentDeclaration<Game::LevelProgressWidget>("Game.UI.Panels.Game.LevelProgressWidget");
    progress.Field("currentLevelText", &Game::LevelProgressWidget::currentLevelText)
        .Field("nextLevelText", &Game::LevelProgressWidget::nextLevelText)
        .Field("slider", &Game::LevelProgressWidget::slider);
    static auto game = Engine::ComponentDeclaration<Game::GamePanel>("Game.UI.Panels.Game.GamePanel");
    PanelFields(game).Field("restartButton", &Game::GamePanel::restartButton);

    static auto timer = Engine::ComponentDeclaration<Defeat::DefeatTimerWidget>("Game.UI.Panels.Defeat.DefeatTimerWidget");
    // This member is not declared in DefeatTimerWidget itself but inherited from its widget base.
    timer.Field("m_uiPanelAnimator", &Defeat::DefeatTimerWidget::m_uiPanelAnimator)
        .Field("fill", &Defeat::DefeatTimerWidget::fill);
    static auto defeat = Engine::ComponentDeclaration<Defeat::DefeatPanel>("Game.UI.Panels.Defeat.DefeatPanel");
    // Only authored settings are listed; working state such as m_left stays out and starts from
    // its default in the class.
    PanelFields(defeat)
        .Field("placementPopupName", &Defeat::DefeatPanel::placementPopupName)
        .Field("nextButton", &Defeat::DefeatPanel::nextButton)
        .Field("adsButton", &Defeat::DefeatPanel::adsButton)
        .Field("timerWidget", &Defeat::DefeatPanel::timerWidget);

    static auto menu = Engine::ComponentDeclaration<Menu::CustomMenuPanel>("Game.UI.Panels.Menu.CustomMenuPanel");
    PanelFields(menu).Field("startButton", &Menu::CustomMenuPanel::startButton);
}

// Program start declares them, so asset checks and tools know the panels too.
[[maybe_unused]] const bool g_registered = (RegisterAll(), true);

}  // namespace

}  // namespace Game::UI
