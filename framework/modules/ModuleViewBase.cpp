/*
 * Gives a view its class chain and its module, which stays unset when the container resolves none.
 */
#include "framework/modules/ModuleViewBase.h"

#include "engine/di/Container.h"

namespace Movra::Modules {

const ClassChain& ModuleViewBase::Chain() const {
    static const ClassChain chain = ClassChain::Make<ChainOf<ModuleViewBase>>();
    return chain;
}

void ModuleViewBase::OnInject(Engine::DI::Container& container) {
    if (auto module = container.TryResolve<Module>()) m_baseModule = module.get();
}

}  // namespace Movra::Modules
