#pragma once

#include <memory>
#include <string>

#include "engine/scene/Object.h"
#include "framework/ui/UIPanel.h"

namespace Engine::UI {
class Button;
}
namespace Game::Input {
class GameInputController;
}
namespace Movra::GameCore::Gameplay {
class IStateComplete;
}
namespace Movra::GameCore::Main {
class GameCoreConfig;
}
namespace Movra::Modules {
class ModulesController;
}
namespace PlayerData {
class AdditionalUserData;
}

namespace Game::UI::Panels::Menu {

class MenuPanelData final : public Movra::UI::UIPanelData {
public:
    bool LevelCompleted = false;  // the menu opens right after a won level
};

// The menu over the level: its start control starts the level. Touches do
// not reach the hero while it shows (the tap that starts is not a jump); the
// menu's coin counter shows with it; after a won level, from the second win
// on, the rate-us module is offered.
class CustomMenuPanel final : public Movra::UI::UiPanel<MenuPanelData> {
public:
    std::string TypeName() const override { return "Game.UI.Panels.Menu.CustomMenuPanel"; }

    Engine::Ref<Engine::UI::Button> startButton;

    void Inject(Engine::DI::Container& container) override;
    void ShowPanel(bool showInstance) override;
    void OnStartGame();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    std::shared_ptr<Movra::GameCore::Gameplay::IStateComplete> m_stateComplete;
    std::shared_ptr<Movra::GameCore::Main::GameCoreConfig> m_config;
    std::shared_ptr<PlayerData::AdditionalUserData> m_additionalUserData;
    std::shared_ptr<::Game::Input::GameInputController> m_input;
    std::weak_ptr<Movra::Modules::ModulesController> m_modules;
    bool m_started = false;
};

}  // namespace Game::UI::Panels::Menu
