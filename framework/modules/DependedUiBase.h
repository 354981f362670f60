#pragma once

#include <string>

#include "engine/scene/Object.h"
#include "framework/modules/BaseModule.h"
#include "framework/ui/PanelCommands.h"
#include "framework/ui/UIPanelData.h"

namespace Movra::UI {
class UIManager;
}

namespace Movra::Modules {

// The optional user interface of a module or view: one panel, shown and
// hidden with the part. Its panel is shown with this part's container, so
// the panel's components reach the module's services.
class DependedUiBase : public BaseModule {
public:
    std::string TypeName() const override { return "Movra.Modules.DependedUiBase"; }
    const ClassChain& Chain() const override;

    // The asset id of the panel that is this part's screen; may be empty.
    std::string m_startPanelRef;

    Movra::UI::UIManager* UiManager() const { return m_uiManager.Get(); }
    // True while this part's panel is on screen or on its way off it.
    bool PanelUp() const;

protected:
    void OnInject(Engine::DI::Container& container) override;
    void OnLoadAssets() override;
    void OnShow() override;
    void OnHide() override;

    virtual void OnUILoaded(bool result) { OnAssetsLoaded(result); }
    virtual void OnUIShowed() { OnShowed(); }
    virtual Movra::UI::PanelDataPtr CreatePanelData() { return std::make_shared<Movra::UI::UIPanelData>(); }

private:
    Engine::Ref<Movra::UI::UIManager> m_uiManager;
    std::shared_ptr<Movra::UI::PanelCommand> m_showCommand;  // the last show of the panel
};

// A user interface that depends on an object of class T of its container.
template <typename T, typename TBase>
class DependedUi : public DependedUiBase {
public:
    T* DependObject() const { return m_dependObject.Get(); }

protected:
    void OnInject(Engine::DI::Container& container) override {
        DependedUiBase::OnInject(container);
        if (auto object = container.template TryResolve<T>()) m_dependObject = object.get();
    }

private:
    Engine::Ref<T> m_dependObject;
};

}  // namespace Movra::Modules
