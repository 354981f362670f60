#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Object.h"
#include "framework/modules/DependedUiBase.h"
#include "framework/modules/Module.h"
#include "framework/modules/ModuleViewBase.h"

namespace Engine::DI {
class Container;
}

namespace Movra::Modules {

// One loaded module: its logic, and its view and user interface when it has them.
struct Container {
    Engine::Ref<Movra::Modules::Module> Module;
    Engine::Ref<ModuleViewBase> View;
    Engine::Ref<DependedUiBase> Ui;
    Engine::DI::Container* Injection = nullptr;  // the container the parts were installed into
};

// The registry of loaded modules, in registration order. Name lookups
// compare the module's class name (without namespace), ordinal; the first
// registered of a name wins.
class ModulesContainer {
public:
    void Add(std::shared_ptr<Container> container);
    // Removes the module's entry; answers it (null when it was not registered).
    std::shared_ptr<Container> Remove(Engine::DI::Container& injection);

    Module* TryGetModule(const std::string& name) const;
    // Logs "{0} '{1}' not found" for an unregistered name and answers null.
    Module* GetModule(const std::string& name) const;
    Module* GetModule(const Engine::DI::Container& injection) const;
    std::shared_ptr<Container> GetContainer(const std::string& name) const;
    std::shared_ptr<Container> GetContainer(const Module& module) const;
    // The first registered module that is shown, or null.
    Module* GetActiveModule() const;
    template <typename T>
    std::vector<T*> GetModulesRealisation() const {
        std::vector<T*> out;
        for (const auto& entry : m_containers)
            if (auto* typed = dynamic_cast<T*>(entry->Module.Get())) out.push_back(typed);
        return out;
    }
    // Class names of the registered modules, in registration order.
    std::vector<std::string> ModuleNames() const;
    size_t ModuleContainersCount() const { return m_containers.size(); }

private:
    std::shared_ptr<Container> Find(const std::string& name) const;
    std::vector<std::shared_ptr<Container>> m_containers;
};

}  // namespace Movra::Modules
