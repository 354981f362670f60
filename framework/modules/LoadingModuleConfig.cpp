/*
 * Forwards the container to the entry's validator; a null validator fails the cast and is skipped.
 */
#include "framework/modules/LoadingModuleConfig.h"

#include "engine/di/Container.h"

namespace Movra::Modules {

void LoadingModuleConfig::Inject(Engine::DI::Container& container) {
    if (auto* injectable = dynamic_cast<Engine::DI::IInjectable*>(m_validator.get())) injectable->Inject(container);
}

}  // namespace Movra::Modules
