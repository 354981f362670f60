/*
 * Ties the life of a module's sub-container to the object it sits on.
 */
#include "framework/modules/ModuleContext.h"

#include "engine/di/Container.h"

namespace Movra::Modules {

ModuleContext::ModuleContext() = default;
ModuleContext::~ModuleContext() = default;

void ModuleContext::SetContainer(std::unique_ptr<Engine::DI::Container> container) {
    m_container = std::move(container);
}

void ModuleContext::OnDestroy() {
    // Disposes without releasing, so GetContainer still returns the container afterwards.
    if (m_container) m_container->Dispose();
}

}  // namespace Movra::Modules
