/*
 * Drives the menu from its showing to the start of a level. Showing it switches game input off and
 * brings up the coin counter; the start button completes the current flow state and switches input
 * back on. The services are resolved in Inject and each is optional: a missing one skips its own
 * step.
 */
#include "game/ui/CustomMenuPanel.h"

#include "engine/di/Container.h"
#include "engine/ui/Selectable.h"
#include "framework/data/AdditionalUserData.h"
#include "framework/gamecore/GameCoreConfig.h"
#include "framework/gamecore/GameStateInterfaces.h"
#include "framework/modules/ModulesController.h"
#include "game/input/GameInputController.h"
#include "game/ui/CoinPanels.h"

namespace Game::UI::Panels::Menu {

void CustomMenuPanel::Inject(Engine::DI::Container& container) {
    UiPanel::Inject(container);
    m_stateComplete = container.TryResolve<Movra::GameCore::Gameplay::IStateComplete>();
    m_config = container.TryResolve<Movra::GameCore::Main::GameCoreConfig>();
    m_additionalUserData = container.TryResolve<PlayerData::AdditionalUserData>();
    m_input = container.TryResolve<::Game::Input::GameInputController>();
    // Held weakly, so the menu does not keep the modules alive; ShowPanel locks it just for the
    // call.
    m_modules = container.TryResolve<Movra::Modules::ModulesController>();
}

void CustomMenuPanel::Awake() {
    if (startButton) startButton->onClick.Add(this, &CustomMenuPanel::OnStartGame);
}

void CustomMenuPanel::OnDestroy() {
    if (startButton) startButton->onClick.Remove(this, &CustomMenuPanel::OnStartGame);
    UiPanel::OnDestroy();
}

void CustomMenuPanel::ShowPanel(bool showInstance) {
    if (m_input) m_input->SetInputEnabled(false);
    UiPanel::ShowPanel(showInstance);
    CoinPanels::ShowMenuCounter(Manager());
    const bool levelCompleted = Data() && Data()->LevelCompleted;
    if (levelCompleted && m_config && m_config->ShowRateUs && m_additionalUserData &&
        m_additionalUserData->Data().UserWinCount > 1)
        if (auto modules = m_modules.lock()) (void)modules->TryShowModule("RateUsModule");
}

void CustomMenuPanel::OnStartGame() {
    // Once per menu: a second tap while it hides would start the level the flow has already left for.
    if (m_started || (State != PanelState::Show && State != PanelState::Showing)) return;
    // Set before the state completes, so a tap arriving during that call is already turned away.
    // Nothing here clears it again, so one panel instance starts one level.
    m_started = true;
    if (m_stateComplete) m_stateComplete->OnStateComplete();
    if (m_input) m_input->SetInputEnabled(true);
}

}  // namespace Game::UI::Panels::Menu
