#pragma once

#include <memory>
#include <string>

#include "engine/scene/Component.h"

namespace Engine::DI {
class Container;
}

namespace Movra::Modules {

// The injection context of a module loaded from a template: it sits on the
// module object's root and owns the module's sub-container, which ends with
// the object (disposing the module's Registrator unregisters the module).
class ModuleContext final : public Engine::Component {
public:
    ModuleContext();
    ~ModuleContext() override;
    std::string TypeName() const override { return "Movra.Modules.ModuleContext"; }

    void SetContainer(std::unique_ptr<Engine::DI::Container> container);
    Engine::DI::Container* GetContainer() const { return m_container.get(); }

protected:
    void OnDestroy() override;

private:
    std::unique_ptr<Engine::DI::Container> m_container;
};

}  // namespace Movra::Modules
