#pragma once

#include <memory>
#include <string>

#include "engine/scene/Object.h"
#include "framework/ui/UIPanel.h"

namespace Engine::UI {
class Button;
class Text;
}  // namespace Engine::UI
namespace Modules::Core::Modules::Scripts::Model::User {
class User;
}
namespace Movra::GameCore::Main {
class CustomGameConfig;
}
namespace Movra::GameCore::Gameplay {
class ILevelExit;
}

namespace Movra::ResultScreen::UI::Panels {

// The won level's screen until the result screen's widgets arrive: it shows
// what the win pays (the win reward and the coins collected in the level);
// claiming pays it once, saves the profile and returns to the menu.
class ResultPanel final : public Movra::UI::UIPanel {
public:
    std::string TypeName() const override { return "Movra.ResultScreen.UI.Panels.ResultPanel"; }

    Engine::Ref<Engine::UI::Button> claimButton;
    Engine::Ref<Engine::UI::Text> rewardText;

    void Inject(Engine::DI::Container& container) override;
    void ShowPanel(bool showInstance) override;
    void OnClaim();

    // What a claim pays.
    int64_t Reward() const;
    bool Claimed() const { return m_claimed; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    std::shared_ptr<::Modules::Core::Modules::Scripts::Model::User::User> m_user;
    std::shared_ptr<Movra::GameCore::Main::CustomGameConfig> m_gameConfig;
    std::shared_ptr<Movra::GameCore::Gameplay::ILevelExit> m_levelExit;
    bool m_claimed = false;
};

}  // namespace Movra::ResultScreen::UI::Panels
