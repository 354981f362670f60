#pragma once

#include "engine/di/Container.h"
#include "engine/scene/ConfigAsset.h"
#include "framework/data/DataModel.h"

namespace Movra::Modules {

// Registers a module's services in the application-wide container at boot
// (a configuration asset named by the module's entry). Derive, override
// InstallBindings, call the base first.
class ScriptableModuleInstaller : public Engine::ConfigAsset {
public:
    virtual void InstallBindings(Engine::DI::Container& container) { m_container = &container; }

protected:
    Engine::DI::Container* InstallContainer() const { return m_container; }
    // Registers the data model of record T (loaded at boot with the others).
    template <typename T>
    void BindData() {
        if (m_container) Movra::Storage::DataModel<>::BindData<T>(*m_container);
    }
    // A new T, made now, shared under its class and interfaces.
    template <typename T, typename... Interfaces>
    void InitDebug() {
        if (m_container) m_container->BindInterfacesAndSelfTo<T, Interfaces...>().AsSingle().NonLazy();
    }

private:
    Engine::DI::Container* m_container = nullptr;
};

}  // namespace Movra::Modules
