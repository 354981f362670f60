/*
 * Takes a tap on the rate-us panel to the module and has the controller hide it. Both click
 * handlers go through RateUsPanel::HideModule with their own answer; it records the answer in the
 * module, then asks the controller to hide that module. OnShow empties the answer again for the
 * next showing. RegisterRateUs declares the module, its interface and the panel with their
 * authored fields.
 */
#include "game/meta/RateUsModule.h"

#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Selectable.h"
#include "framework/modules/LoaderConfigs.h"
#include "framework/modules/ModulesController.h"

namespace Game::Meta::RateUs {

using Movra::Modules::ChainOf;
using Movra::Modules::ClassChain;

const ClassChain& RateUsModule::Chain() const {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const ClassChain chain = ClassChain::Make<ChainOf<RateUsModule>, ChainOf<Movra::Modules::Module>>();
    return chain;
}

void RateUsModule::OnShow() {
    // Cleared before the base class shows the module, so whatever runs during the showing no
    // longer finds the previous answer.
    m_lastAnswer.clear();
    Module::OnShow();
}

void RateUsModule::Answer(std::string answer) {
    m_lastAnswer = std::move(answer);
    Engine::Log::Info("Rate us: the player {}", m_lastAnswer);
}

const ClassChain& RateUsModuleUi::Chain() const {
    static const ClassChain chain =
        ClassChain::Make<ChainOf<RateUsModuleUi>, ChainOf<Movra::Modules::ModuleUi<RateUsModule>>,
                         ChainOf<Movra::Modules::DependedUi<RateUsModule, Movra::Modules::Module>>,
                         ChainOf<Movra::Modules::DependedUiBase>>();
    return chain;
}

void RateUsPanel::Inject(Engine::DI::Container& container) {
    ModuleUiPanel::Inject(container);
    // Held weakly, so the panel does not keep the controller alive; HideModule has to lock it on
    // each tap.
    m_controller = container.TryResolve<Movra::Modules::ModulesController>();
}

void RateUsPanel::Awake() {
    if (m_rateButton) m_rateButton->onClick.Add(this, &RateUsPanel::OnRateClick);
    if (m_closeButton) m_closeButton->onClick.Add(this, &RateUsPanel::OnCloseClick);
}

void RateUsPanel::OnDestroy() {
    // Undoes exactly the pairs added in Awake, so no button keeps a handler into a destroyed
    // panel. The references are tested again because a button may be unset.
    if (m_rateButton) m_rateButton->onClick.Remove(this, &RateUsPanel::OnRateClick);
    if (m_closeButton) m_closeButton->onClick.Remove(this, &RateUsPanel::OnCloseClick);
    ModuleUiPanel::OnDestroy();
}

void RateUsPanel::OnRateClick() { HideModule("rated"); }
void RateUsPanel::OnCloseClick() { HideModule("closed"); }

void RateUsPanel::HideModule(const char* answer) {
    // A second tap while the panel hides changes nothing.
    if (State != PanelState::Show) return;
    RateUsModule* module = GetModule();
    // The lock keeps the controller alive until the hide call has returned.
    auto controller = m_controller.lock();
    // If either is missing, the panel still closes, but no answer is recorded.
    if (!module || !controller) {
        Engine::Log::Warning("The rate-us panel has no module to hide; hiding the panel only");
        InvokeHidePanel();
        return;
    }
    // Recorded before the hide starts, so code that runs during the hide can already read
    // LastAnswer.
    module->Answer(answer);
    (void)controller->HideModule(module);
}

void RegisterRateUs() {
    Movra::Modules::RegisterModuleTypes();
    // The declarations below are static, so a second call would add the same fields to them again;
    // the flag makes it return first.
    static bool done = false;
    if (done) return;
    done = true;
    static const auto module = Engine::ComponentDeclaration<RateUsModule>("Game.Meta.RateUs.RateUsModule");
    (void)module;
    static auto ui = Engine::ComponentDeclaration<RateUsModuleUi>("Game.Meta.RateUs.RateUsModuleUi");
    ui.Field("m_startPanelRef", &RateUsModuleUi::m_startPanelRef);
    static auto panel = Engine::ComponentDeclaration<RateUsPanel>("Game.Meta.RateUs.RateUsPanel");
    panel.Field("m_layerOrder", &RateUsPanel::m_layerOrder)
        .Field("m_animators", &RateUsPanel::m_animators)
        .Field("m_rateButton", &RateUsPanel::m_rateButton)
        .Field("m_closeButton", &RateUsPanel::m_closeButton);
}

}  // namespace Game::Meta::RateUs
