#pragma once

#include <memory>

#include "framework/modules/DependedUiBase.h"
#include "framework/modules/Module.h"
#include "framework/modules/ModuleUiPanelData.h"
#include "framework/modules/ModuleViewBase.h"

namespace Movra::Modules {

// The user interface of a module. It makes the module dependent: the module
// completes its load when this interface's panel has loaded and its show
// when the panel has shown; the interface follows the module's shown state.
template <typename TModule>
class ModuleUi : public DependedUi<TModule, Module> {
public:
    TModule* GetModule() const { return this->DependObject(); }

protected:
    void OnInit() override {
        TModule* module = GetModule();
        if (!module) return;
        module->Dependent = true;
        this->Subscribe(module->LoadingAssets, [this](const bool& loading) {
            if (loading && !this->LoadingAssets.Value()) this->LoadAssets(nullptr, nullptr);
        });
        this->Subscribe(module->IsShowed, [this](const bool& shown) {
            if (shown == this->IsShowed.Value()) return;
            if (shown) this->Show(nullptr);
            else this->Hide();
        });
    }
    void OnUILoaded(bool result) override {
        if (TModule* module = GetModule()) module->OnAssetsLoaded(result);
    }
    void OnUIShowed() override {
        if (TModule* module = GetModule()) module->OnShowed();
    }
    Movra::UI::PanelDataPtr CreatePanelData() override {
        return std::make_shared<ModuleUiPanelData<TModule>>(GetModule());
    }
};

// The user interface of a module shown with arguments.
template <typename TModule, typename TShowArgs>
class ModuleUiWithArgs : public ModuleUi<TModule> {
public:
    std::shared_ptr<TShowArgs> Args() const {
        TModule* module = this->GetModule();
        return module ? module->Args : nullptr;
    }

protected:
    Movra::UI::PanelDataPtr CreatePanelData() override {
        return std::make_shared<ModuleWithArgsUiPanelData<TModule, TShowArgs>>(this->GetModule());
    }
};

// The user interface of a view: it follows the shown state of the view's
// module, without making the module wait for it.
template <typename TView, typename TModule>
class ViewUi : public DependedUi<TView, ModuleViewBase> {
public:
    TView* View() const { return this->DependObject(); }
    TModule* GetModule() const {
        TView* view = View();
        return view ? dynamic_cast<TModule*>(view->GetBaseModule()) : nullptr;
    }

protected:
    void OnInit() override {
        TModule* module = GetModule();
        if (!module) return;
        this->Subscribe(module->IsShowed, [this](const bool& shown) {
            if (shown == this->IsShowed.Value()) return;
            if (shown) this->Show(nullptr);
            else this->Hide();
        });
    }
};

template <typename TView, typename TModule, typename TShowArgs>
class ViewUiWithArgs : public ViewUi<TView, TModule> {
public:
    std::shared_ptr<TShowArgs> Args() const {
        TModule* module = this->GetModule();
        return module ? module->Args : nullptr;
    }
};

}  // namespace Movra::Modules
