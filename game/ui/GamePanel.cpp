/*
 * Runs the in-level screen: a progress bar with level numbers, and a restart button tied to the
 * level's result. The widget takes its starting values once and then follows progress events. The
 * panel brings the coin counter up and down with itself and lets a fail event switch restarting
 * off until it is next shown.
 */
#include "game/ui/GamePanel.h"

#include <fmt/format.h>

#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "framework/data/User.h"
#include "framework/gamecore/GameStateInterfaces.h"
#include "framework/ui/UIManager.h"
#include "game/level/LevelProgressController.h"
#include "game/ui/CoinPanels.h"

namespace Game::UI::Panels::Game {

void LevelProgressWidget::Inject(Engine::DI::Container& container) {
    m_progress = container.TryResolve<Movra::GameCore::Gameplay::LevelProgressController>();
    m_user = container.TryResolve<::Modules::Core::Modules::Scripts::Model::User::User>();
}

void LevelProgressWidget::Start() {
    if (Engine::UI::Slider* bar = slider.Get()) bar->SetValue(0.0f);
    // The stored index counts from 0: index 0 reads "1" and "2", and so does a missing user.
    const int index = m_user ? m_user->Data().CurrentLevelIndex.Value() : 0;
    if (Engine::UI::Text* text = currentLevelText.Get()) text->text = fmt::format("{}", index + 1);
    if (Engine::UI::Text* text = nextLevelText.Get()) text->text = fmt::format("{}", index + 2);
    if (m_progress)
        m_progressConnection = m_progress->OnLevelProgressChanged.Add([this](float value) {
            if (Engine::UI::Slider* bar = slider.Get()) bar->SetValue(value);
        });
}

void GamePanel::Inject(Engine::DI::Container& container) {
    UIPanel::Inject(container);
    // A bare pointer that ShowPanel passes on later, so the container has to live as long as the
    // panel can be shown.
    m_container = &container;
    m_levelResult = container.TryResolve<Movra::GameCore::Gameplay::ILevelResult>();
}

void GamePanel::Awake() {
    if (restartButton) restartButton->onClick.Add(this, &GamePanel::OnRestart);
    // Subscribes only if Inject has already found the level result.
    if (m_levelResult) m_failConnection = m_levelResult->OnLevelFailEvent().Add([this] { canRestart = false; });
}

void GamePanel::OnDestroy() {
    if (restartButton) restartButton->onClick.Remove(this, &GamePanel::OnRestart);
    // The handler writes to this panel, so it is disconnected before the panel goes.
    m_failConnection.Disconnect();
    UIPanel::OnDestroy();
}

void GamePanel::ShowPanel(bool showInstance) {
    UIPanel::ShowPanel(showInstance);
    CoinPanels::ShowGameCounter(Manager(), m_container);
    canRestart = true;
}

void GamePanel::HidePanel(bool hideInstance) {
    CoinPanels::HideGameCounter(Manager());
    UIPanel::HidePanel(hideInstance);
}

void GamePanel::OnRestart() {
    // Game time is set running before the check, so a tap does this even when the restart itself
    // is refused.
    Engine::Time::timeScale = 1.0f;
    if (canRestart && m_levelResult) m_levelResult->OnLevelRestart();
}

}  // namespace Game::UI::Panels::Game
