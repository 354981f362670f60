#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/Reactive.h"
#include "engine/scene/Component.h"
#include "framework/commands/SubscriptionStage.h"
#include "framework/modules/ClassChain.h"

namespace Engine::DI {
class Container;
class SignalBus;
}  // namespace Engine::DI

namespace Movra::Modules {

// Base of the three parts of a module (its logic, view and user interface):
// a component on an object of the module's asset. The part binds itself into
// the module's container (InstallBindings), is initialised once the container
// has injected it, and is loaded, shown and hidden by the module operations.
//
// Every concrete part class states its class chain (see ClassChain.h):
//   const ClassChain& Chain() const override {
//       static const ClassChain chain = ClassChain::Make<ChainOf<RateUsModule>, ChainOf<Module>>();
//       return chain;
//   }
class BaseModule : public Engine::Component, public Movra::Core::StagedSubscriptions<BaseModule> {
public:
    // Base of the arguments a module is shown with.
    class AbstractArgs {
    public:
        virtual ~AbstractArgs() = default;
    };
    using ArgsPtr = std::shared_ptr<AbstractArgs>;
    using LoadCallback = std::function<void(bool result, BaseModule* part)>;
    using ShowCallback = std::function<void()>;

    ~BaseModule() override;

    Movra::Core::SubscriptionStage CurrentSubscriptionStage = Movra::Core::SubscriptionStage::None;
    ArgsPtr BaseArgs;  // the arguments of the current show
    Engine::ReactiveProperty<bool> LoadingAssets{false};  // set when a load starts; never reset
    Engine::ReactiveProperty<bool> IsShowed{false};
    Movra::Core::SubscribersContainer SubscribersContainer;

    // The part's class chain, its own class first and its BaseClass last.
    virtual const ClassChain& Chain() const = 0;
    // The framework class the part is registered under (Module, ModuleViewBase, DependedUiBase).
    const ChainClass& BaseClass() const { return Chain().Base(); }
    // The class name without namespace ("RateUsModule"): modules are looked up by it.
    std::string ClassName() const;
    // The dotted full class name ("Game.Meta.RateUs.RateUsModule").
    const std::string& FullClassName() const { return Chain().Own().name; }

    // The container the part was installed into, and its signal bus.
    Engine::DI::Container* InjectionContainer() const { return m_container; }
    Engine::DI::SignalBus* Signals() const { return m_signals; }

    // Remembers the container, then initialises the part: stage Inactive, OnInit.
    void Inject(Engine::DI::Container& container) final;

    // Starts a load: `args` (or the default arguments) become BaseArgs, then OnLoadAssets.
    void LoadAssets(ArgsPtr args, LoadCallback callback);
    // Reports the load to whoever started it.
    void OnAssetsLoaded(bool result);
    // Shows the part: stage Show, OnShow, IsShowed.
    void Show(ShowCallback showCallback);
    // Reports the show to whoever asked for it.
    void OnShowed();
    void Hide();
    // True while the current load is not the part's first one.
    bool RepeatedLoad() const { return m_repeatedLoad; }


    // Binds the part into `container`: under its BaseClass, then (unless it
    // is that class) under BaseClass with its class name as identifier, then
    // its own class with its interfaces and every concrete ancestor up to
    // BaseClass.
    void InstallBindings(Engine::DI::Container& container);

protected:
    BaseModule() = default;

    void OnDestroy() override;

    // Resolve injected members here; runs before OnInit.
    virtual void OnInject(Engine::DI::Container& container) { (void)container; }
    // ---- overridable, in slot order ----
    virtual void OnInit() {}
    virtual void OnDeInit() {}
    virtual ArgsPtr CreateDefaultArgs() { return nullptr; }
    virtual void OnLoadAssets() {}
    virtual void OnShow() {}
    virtual void OnHide() {}
    virtual void OnBindingBase(Engine::DI::Container& container) { OnAnyBindingBase(container); }
    virtual void OnBindingBaseInterfaces(Engine::DI::Container& container) { OnAnyBindingBase(container); }
    virtual void OnBindingBaseWithId(Engine::DI::Container& container) { OnAnyBindingBase(container); }
    virtual void OnAnyBindingBase(Engine::DI::Container& container) { (void)container; }
    virtual void OnBindingInherited(Engine::DI::Container& container, const ChainClass& bound) {
        (void)container;
        (void)bound;
    }

private:
    void DeInitialize();

    Engine::DI::Container* m_container = nullptr;
    Engine::DI::SignalBus* m_signals = nullptr;
    LoadCallback m_loadCallback;
    ShowCallback m_showCallback;
    bool m_repeatedLoad = false;
};

}  // namespace Movra::Modules
