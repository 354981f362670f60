#pragma once

#include <memory>
#include <string>

#include "engine/scene/Object.h"
#include "framework/modules/Module.h"
#include "framework/ui/UIPanel.h"
#include "framework/ui/UIPanelData.h"

namespace Movra::Modules {

// Panel data that carries the module a panel belongs to. (C++ cannot name a
// class and a class template alike, so the untyped one is the "Base".)
class ModuleUiPanelDataBase : public Movra::UI::UIPanelData {
public:
    explicit ModuleUiPanelDataBase(Module* module) : m_module(module) {}
    Module* ModuleBase() const { return m_module.Get(); }

private:
    Engine::Ref<Module> m_module;
};

template <typename TModule>
class ModuleUiPanelData : public ModuleUiPanelDataBase {
public:
    explicit ModuleUiPanelData(TModule* module) : ModuleUiPanelDataBase(module) {}
    TModule* GetModule() const { return dynamic_cast<TModule*>(ModuleBase()); }
};

template <typename TModule, typename TModuleArgs>
class ModuleWithArgsUiPanelData : public ModuleUiPanelData<TModule> {
public:
    using ModuleUiPanelData<TModule>::ModuleUiPanelData;
    std::shared_ptr<TModuleArgs> Args() const {
        TModule* module = this->GetModule();
        return module ? module->Args : nullptr;
    }
};

// A panel that knows its module, from the data it is shown with.
template <typename TModule, typename TUiPanelData = ModuleUiPanelData<TModule>>
class ModuleUiPanel : public Movra::UI::UiPanel<TUiPanelData> {
public:
    TModule* GetModule() const {
        const auto& data = this->Data();
        return data ? data->GetModule() : nullptr;
    }
};

// A panel of a module shown with arguments.
template <typename TModule, typename TModuleArgs>
class UiPanelWithArgs : public ModuleUiPanel<TModule, ModuleWithArgsUiPanelData<TModule, TModuleArgs>> {
public:
    std::shared_ptr<TModuleArgs> Args() const {
        const auto& data = this->Data();
        return data ? data->Args() : nullptr;
    }
};

}  // namespace Movra::Modules
