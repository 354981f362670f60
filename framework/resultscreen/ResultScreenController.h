#pragma once

#include "engine/core/Lifetime.h"

#include <deque>
#include <memory>
#include <optional>

#include "engine/core/Event.h"
#include "engine/di/Lifecycle.h"
#include "framework/gamecore/ResultScreenItem.h"

namespace Engine::DI {
class Container;
}
namespace Movra::GameCore::Gameplay {
class SessionArgs;
class ILevelResult;
class ILevelExit;
}  // namespace Movra::GameCore::Gameplay
namespace Movra::GameCore::Main {
class GameCoreConfig;
}
namespace Movra::Modules {
class ModulesController;
class ShowModuleOperation;
class HideModuleOperation;
class HideLoadingOperation;
struct HideModuleSignal;
}  // namespace Movra::Modules
namespace Movra::UI {
class UIManager;
class UIPanel;
struct StartHidePanelSignal;
}  // namespace Movra::UI

namespace Movra::ResultScreen {

class IResultScreenController {
public:
    virtual ~IResultScreenController() = default;
    virtual void Show(Engine::DI::Container& container, std::shared_ptr<GameCore::Gameplay::SessionArgs> args) = 0;
};

// Plays the configured sequence of result screens after a level (the result
// panel, a lose or restart panel, modules, panels) and returns to the menu
// when it is done. A level restart or return to menu raised by anyone ends it.
class ResultScreenController final : public IResultScreenController, public Engine::DI::IInjectable {
public:
    void Inject(Engine::DI::Container& container) override;

    // A show during a show ends the first one (Hide) before it starts.
    void Show(Engine::DI::Container& container, std::shared_ptr<GameCore::Gameplay::SessionArgs> args) override;
    void Hide();

    bool IsShowing() const { return m_showing; }
    const std::optional<GameCore::Main::ResultScreenItem>& CurrentItem() const { return m_current; }

private:
    using HideOperation = std::shared_ptr<Modules::HideModuleOperation>;
    std::shared_ptr<Modules::ShowModuleOperation> NextScreen(HideOperation pending);
    void ShowResultPanel(HideOperation pending);
    void ShowLosePanel(HideOperation pending, bool restartPanel);
    void OnModuleHidden(Modules::HideModuleSignal& signal);
    void OnPanelHidden(UI::UIPanel* panel);
    void OnStartHidePanel(UI::StartHidePanelSignal& signal);
    void HideLoadingOverlay();
    void ReturnToMenu();

    Engine::DI::Container* m_root = nullptr;
    std::shared_ptr<GameCore::Gameplay::ILevelResult> m_levelResult;
    std::shared_ptr<GameCore::Gameplay::ILevelExit> m_levelExit;
    std::shared_ptr<GameCore::Main::GameCoreConfig> m_config;
    std::shared_ptr<Modules::ModulesController> m_modules;
    UI::UIManager* m_uiManager = nullptr;

    std::deque<GameCore::Main::ResultScreenItem> m_queue;
    std::optional<GameCore::Main::ResultScreenItem> m_current;
    Engine::DI::Container* m_container = nullptr;
    std::shared_ptr<GameCore::Gameplay::SessionArgs> m_args;
    bool m_showing = false;

    Engine::Connection m_restart, m_returnToMenu, m_moduleHidden, m_panelHidden, m_startHidePanel;
    Engine::Lifetime m_life;
};

}  // namespace Movra::ResultScreen
