#pragma once

#include <string>

#include "engine/scene/Object.h"
#include "framework/modules/Module.h"
#include "framework/modules/ModuleUi.h"
#include "framework/modules/ModuleUiPanelData.h"

namespace Engine::UI {
class Button;
}

namespace Movra::Modules {
class ModulesController;
}

namespace Game::Meta::RateUs {

// A small feature module: a panel asking the player to rate the game. The
// result screen and the menu open it by name ("RateUsModule").
class RateUsModule final : public Movra::Modules::Module {
public:
    static constexpr const char* Name = "RateUsModule";
    std::string TypeName() const override { return "Game.Meta.RateUs.RateUsModule"; }
    const Movra::Modules::ClassChain& Chain() const override;

    // How the player left the panel: "rated", "closed", or empty while shown.
    const std::string& LastAnswer() const { return m_lastAnswer; }
    void Answer(std::string answer);

protected:
    void OnShow() override;

private:
    std::string m_lastAnswer;
};

// Its user interface: the rate-us panel, shown and hidden with the module.
class RateUsModuleUi final : public Movra::Modules::ModuleUi<RateUsModule> {
public:
    std::string TypeName() const override { return "Game.Meta.RateUs.RateUsModuleUi"; }
    const Movra::Modules::ClassChain& Chain() const override;
};

// The panel: a rate control and a close control; either hides the module.
class RateUsPanel final : public Movra::Modules::ModuleUiPanel<RateUsModule> {
public:
    std::string TypeName() const override { return "Game.Meta.RateUs.RateUsPanel"; }

    Engine::Ref<Engine::UI::Button> m_rateButton;
    Engine::Ref<Engine::UI::Button> m_closeButton;

    void Inject(Engine::DI::Container& container) override;
    void OnRateClick();
    void OnCloseClick();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void HideModule(const char* answer);
    std::weak_ptr<Movra::Modules::ModulesController> m_controller;
};

// Registers the module's template types; call before its assets load.
void RegisterRateUs();

}  // namespace Game::Meta::RateUs
