/*
 * Carries a module part through binding, injection, load, show, hide and destruction, calling an
 * overridable hook at each step. CurrentSubscriptionStage records the position: None before
 * initialisation, Inactive between shows, Show from Show() until the end of Hide(). The answers to
 * a load and a show go through one-shot callbacks, which the part fires with OnAssetsLoaded and
 * OnShowed.
 */
#include "framework/modules/BaseModule.h"

#include "engine/core/Log.h"
#include "engine/di/Container.h"

namespace Movra::Modules {

using Movra::Core::SubscribersContainer;
using Movra::Core::SubscriptionStage;

BaseModule::~BaseModule() = default;

std::string BaseModule::ClassName() const {
    // The last dotted segment outside template arguments ("ModuleUi<Game.X>").
    const std::string& full = FullClassName();
    // For "Game.ModuleUi<Game.X>" the first dot moves start to 5, the second is met at depth 1 and
    // skipped, and the result is "ModuleUi<Game.X>". A name without dots is returned whole.
    size_t start = 0;
    int depth = 0;
    for (size_t i = 0; i < full.size(); ++i) {
        if (full[i] == '<') ++depth;
        else if (full[i] == '>') --depth;
        else if (full[i] == '.' && depth == 0) start = i + 1;
    }
    return full.substr(start);
}

void BaseModule::Inject(Engine::DI::Container& container) {
    m_container = &container;
    m_signals = &container.Signals();
    OnInject(container);
    // A repeated Inject still replaces the container and signal bus and runs OnInject; only the
    // stage change and OnInit are skipped.
    if (CurrentSubscriptionStage != SubscriptionStage::None) return;  // initialised once
    CurrentSubscriptionStage = SubscriptionStage::Inactive;
    OnInit();
}

void BaseModule::LoadAssets(ArgsPtr args, LoadCallback callback) {
    m_loadCallback = std::move(callback);
    BaseArgs = args ? std::move(args) : CreateDefaultArgs();
    // Read before the flag is set: the first load stores false, later ones true.
    m_repeatedLoad = LoadingAssets.Value();
    LoadingAssets.SetValue(true);
    OnLoadAssets();
}

void BaseModule::OnAssetsLoaded(bool result) {
    if (!m_loadCallback) return;
    // The callback may start another load that sets a new one.
    LoadCallback callback = std::move(m_loadCallback);
    // A moved-from std::function has an unspecified value, so this null is what makes a second
    // report do nothing.
    m_loadCallback = nullptr;
    callback(result, this);
}

void BaseModule::Show(ShowCallback showCallback) {
    CurrentSubscriptionStage = SubscriptionStage::Show;
    m_showCallback = std::move(showCallback);
    OnShow();
    // Set after OnShow, so a part that calls OnShowed from inside OnShow runs the show callback
    // while IsShowed is still false.
    IsShowed.SetValue(true);
}

void BaseModule::OnShowed() {
    if (!m_showCallback) return;
    ShowCallback callback = std::move(m_showCallback);
    m_showCallback = nullptr;
    callback();
}

void BaseModule::Hide() {
    IsShowed.SetValue(false);
    // Show subscribers go before OnHide, while BaseArgs and the Show stage last until after it, so
    // the hook can still read both.
    SubscribersContainer.FreeSubscribers(SubscribersContainer::StageKey(SubscriptionStage::Show));
    OnHide();
    CurrentSubscriptionStage = SubscriptionStage::Inactive;
    BaseArgs.reset();
}

void BaseModule::DeInitialize() {
    if (CurrentSubscriptionStage == SubscriptionStage::None) return;
    OnDeInit();
    SubscribersContainer.FreeSubscribers(SubscribersContainer::StageKey(SubscriptionStage::Inactive));
    CurrentSubscriptionStage = SubscriptionStage::None;
}

void BaseModule::OnDestroy() {
    DeInitialize();
    SubscribersContainer.FreeAllSubscribers();
    m_loadCallback = nullptr;
    m_showCallback = nullptr;
}

void BaseModule::InstallBindings(Engine::DI::Container& container) {
    m_container = &container;
    const ClassChain& chain = Chain();
    const ChainClass& base = chain.Base();
    const ChainClass& own = chain.Own();
    // The chain is stated by hand, and a subclass without its own Chain() inherits its parent's.
    // That is only logged; binding goes on with the chain as stated.
    if (own.type != std::type_index(typeid(*this)))
        Engine::Log::Error("The class chain of {} starts at {}: it is bound as that class",
                           Movra::Core::Commands::DottedTypeName(typeid(*this)), own.name);

    base.bind(container, *this, {});
    OnBindingBase(container);
    // With a single link the part is its base class, so no identifier or ancestor bindings follow.
    if (chain.Classes().size() == 1) {
        for (const auto& interface : base.interfaces) interface.bind(container, *this);
        OnBindingBaseInterfaces(container);
        return;
    }
    base.bind(container, *this, ClassName());
    OnBindingBaseWithId(container);

    const auto& classes = chain.Classes();
    // Stops before the last link, which is the base bound above: with RateUsModule and Module only
    // i = 0 runs.
    for (size_t i = 0; i + 1 < classes.size(); ++i) {
        const ChainClass& link = classes[i];
        if (link.isAbstract) continue;
        // Interfaces listed with an ancestor are not bound here, so a part to be found by one must
        // list it with its own class.
        if (i == 0)
            for (const auto& interface : link.interfaces) interface.bind(container, *this);
        link.bind(container, *this, {});
        OnBindingInherited(container, link);
    }
}

}  // namespace Movra::Modules
