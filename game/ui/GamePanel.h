#pragma once

#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/scene/Object.h"
#include "framework/ui/UIPanel.h"

namespace Engine::UI {
class Button;
class Slider;
class Text;
}  // namespace Engine::UI
namespace Movra::GameCore::Gameplay {
class ILevelResult;
class LevelProgressController;
}  // namespace Movra::GameCore::Gameplay
namespace Modules::Core::Modules::Scripts::Model::User {
class User;
}

namespace Game::UI::Panels::Game {

// The level's progress bar: the slider follows the level progress (0..1);
// the texts read this level's number and the next one's.
class LevelProgressWidget final : public Engine::Component {
public:
    std::string TypeName() const override { return "Game.UI.Panels.Game.LevelProgressWidget"; }

    Engine::Ref<Engine::UI::Text> currentLevelText;
    Engine::Ref<Engine::UI::Text> nextLevelText;
    Engine::Ref<Engine::UI::Slider> slider;

    void Inject(Engine::DI::Container& container) override;

protected:
    void Start() override;

private:
    std::shared_ptr<Movra::GameCore::Gameplay::LevelProgressController> m_progress;
    std::shared_ptr<::Modules::Core::Modules::Scripts::Model::User::User> m_user;
    Engine::Connection m_progressConnection;
};

// The in-level screen: a restart control, live until the level fails (a
// restart after a fail would undo the defeat screen's choice).
class GamePanel final : public Movra::UI::UIPanel {
public:
    std::string TypeName() const override { return "Game.UI.Panels.Game.GamePanel"; }

    Engine::Ref<Engine::UI::Button> restartButton;
    bool canRestart = true;

    void Inject(Engine::DI::Container& container) override;
    void ShowPanel(bool showInstance) override;
    void HidePanel(bool hideInstance) override;
    void OnRestart();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    std::shared_ptr<Movra::GameCore::Gameplay::ILevelResult> m_levelResult;
    Engine::DI::Container* m_container = nullptr;  // the one that injected it: the counter shows with it
    Engine::Connection m_failConnection;
};

}  // namespace Game::UI::Panels::Game
