#pragma once

#include "engine/scene/Object.h"
#include "framework/modules/Module.h"

namespace Movra::Modules {

// The optional view of a module (what it puts in the world).
class ModuleViewBase : public BaseModule {
public:
    std::string TypeName() const override { return "Movra.Modules.ModuleViewBase"; }
    const ClassChain& Chain() const override;

    // The module this view belongs to (from the module's container).
    Module* GetBaseModule() const { return m_baseModule.Get(); }

protected:
    void OnInject(Engine::DI::Container& container) override;

private:
    Engine::Ref<Module> m_baseModule;
};

// A view that knows its module's class.
template <typename TModule>
class ModuleView : public ModuleViewBase {
public:
    TModule* GetModule() const { return dynamic_cast<TModule*>(GetBaseModule()); }
};

// A view of a module shown with arguments.
template <typename TModule, typename TShowArgs>
class ModuleViewWithArgs : public ModuleView<TModule> {
public:
    std::shared_ptr<TShowArgs> Args() const {
        TModule* module = this->GetModule();
        return module ? module->Args : nullptr;
    }
};

}  // namespace Movra::Modules
