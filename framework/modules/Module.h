#pragma once

#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "framework/modules/BaseModule.h"

namespace Movra::Modules {

class ModuleContext;

// The logic of a module, the part it is known by: the module's name is this
// class's name. A module without a user interface completes its load and its
// show at once; one with a ModuleUi (Dependent) completes them when its
// interface has.
class Module : public BaseModule {
public:
    std::string TypeName() const override { return "Movra.Modules.Module"; }
    const ClassChain& Chain() const override;

    bool Dependent = false;                     // set by a ModuleUi that takes over completion
    Engine::Ref<Engine::Component> m_camera;    // optional: enabled while shown
    Engine::Ref<Engine::GameObject> m_environment;  // optional: active while shown

    // The module's injection context (null for a module loaded with scenes).
    ModuleContext* Context() const { return m_context.Get(); }

protected:
    void OnInject(Engine::DI::Container& container) override;
    void OnInit() override;
    void OnLoadAssets() override;
    void OnShow() override;
    void OnHide() override;

private:
    void SetState(bool shown);
    Engine::Ref<ModuleContext> m_context;
};

}  // namespace Movra::Modules
