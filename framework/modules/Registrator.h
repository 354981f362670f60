#pragma once

#include "engine/di/Container.h"
#include "engine/di/Lifecycle.h"

#include <memory>

namespace Movra::Modules {

class ModulesController;

// Files the module of its container with the controller when the container
// starts, and takes it out again when the container is disposed.
class Registrator final : public Engine::DI::IInitializable, public Engine::DI::IDisposable {
public:
    explicit Registrator(Engine::DI::Container& container) : m_container(container) {}
    void Initialize() override;
    void Dispose() override;

private:
    Engine::DI::Container& m_container;
    std::weak_ptr<ModulesController> m_controller;
};

}  // namespace Movra::Modules
