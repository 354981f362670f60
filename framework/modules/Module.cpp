#include "framework/modules/Module.h"

#include "engine/di/Container.h"
#include "framework/modules/ModuleContext.h"

namespace Movra::Modules {

const ClassChain& Module::Chain() const {
    static const ClassChain chain = ClassChain::Make<ChainOf<Module>>();
    return chain;
}

void Module::OnInject(Engine::DI::Container& container) {
    if (auto context = container.TryResolve<ModuleContext>()) m_context = context.get();
}

void Module::OnInit() { SetState(IsShowed.Value()); }

void Module::OnLoadAssets() {
    // A dependent module loaded again stays loaded: its interface will not
    // load a second time (the loading flag never falls back), so it is done.
    if (!Dependent || RepeatedLoad()) OnAssetsLoaded(true);
}

void Module::OnShow() {
    SetState(true);
    if (!Dependent) OnShowed();
}

void Module::OnHide() { SetState(false); }

void Module::SetState(bool shown) {
    if (Engine::Component* camera = m_camera.Get()) camera->SetEnabled(shown);
    if (Engine::GameObject* environment = m_environment.Get()) environment->SetActive(shown);
}

}  // namespace Movra::Modules
