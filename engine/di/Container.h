#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/FrameLoop.h"
#include "engine/di/Installer.h"
#include "engine/di/Lifecycle.h"
#include "engine/di/SignalBus.h"
#include "engine/di/TypeName.h"

namespace Engine::DI {

// A wiring mistake: missing or ambiguous binding, circular construction,
// misuse of the container. It is a programming error, so it is thrown.
class DIException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Container;

namespace Detail {

enum class Scope { Transient, Single };

using CastFn = void* (*)(void*);
using LifecycleFn = void (*)(Container&, const std::shared_ptr<void>&);

template <typename From, typename To>
void* Upcast(void* object) {
    return static_cast<To*>(static_cast<From*>(object));
}

// Makes the objects behind one binding statement (shared by all its contracts,
// so "with interfaces" yields one instance under every contract).
struct Provider {
    Container* owner = nullptr;
    std::string implName;
    std::function<std::shared_ptr<void>(Container&)> create;  // empty for bound instances
    LifecycleFn lifecycle = nullptr;                            // registers life-cycle steps, or null
    Scope scope = Scope::Transient;
    bool nonLazy = false;
    bool hasLifecycle = false;
    bool constructing = false;
    bool lifecycleRegistered = false;
    std::shared_ptr<void> instance;  // single (or bound) instance, pointing at the implementation
};

struct Binding {
    std::type_index contract = typeid(void);
    const std::string* contractName = nullptr;
    std::string id;
    std::shared_ptr<Provider> provider;
    CastFn cast = nullptr;  // implementation pointer -> contract pointer
};

template <typename T>
constexpr bool HasLifecycle =
    std::is_base_of_v<IInitializable, T> || std::is_base_of_v<ITickable, T> ||
    std::is_base_of_v<ILateTickable, T> || std::is_base_of_v<IFixedTickable, T> ||
    std::is_base_of_v<IDisposable, T>;

template <typename T>
constexpr bool Constructible =
    !std::is_abstract_v<T> && (std::is_constructible_v<T, Container&> || std::is_default_constructible_v<T>);

struct LifecycleEntry {
    std::type_index type = typeid(void);
    const void* object = nullptr;
    std::shared_ptr<void> keepAlive;
    IInitializable* initializable = nullptr;
    ITickable* tickable = nullptr;
    ILateTickable* lateTickable = nullptr;
    IFixedTickable* fixedTickable = nullptr;
    IDisposable* disposable = nullptr;
};

template <typename Impl>
void RegisterLifecycleOf(Container& container, const std::shared_ptr<void>& object);

}  // namespace Detail

// The fluent form returned by Container::Bind and friends. Each call adjusts
// the binding already registered, so a statement is complete when it ends:
//   container.Bind<IFoo>().To<Foo>().AsSingle();
//   container.BindInterfacesAndSelfTo<Foo, IFoo, IBar>().AsSingle().NonLazy();
//   container.Bind<bool>().WithId("AutoStartWaiters").FromValue(false);
template <typename... Contracts>
class BindingBuilder {
public:
    static constexpr size_t Count = sizeof...(Contracts);

    BindingBuilder(Container& container, std::array<std::shared_ptr<Detail::Binding>, Count> bindings,
                   std::shared_ptr<Detail::Provider> provider)
        : m_container(container), m_bindings(std::move(bindings)), m_provider(std::move(provider)) {}

    // Made by the container: constructor taking Container& when there is one,
    // else the default constructor; IInjectable objects then get Inject().
    template <typename Impl>
    BindingBuilder& To();

    // An object owned elsewhere (a scene component, a configuration asset).
    template <typename Impl>
    BindingBuilder& FromInstance(Impl& instance) {
        SetInstance<Impl>(std::shared_ptr<void>(std::shared_ptr<void>(), static_cast<void*>(&instance)));
        return *this;
    }
    // A shared object; the container keeps it alive while bound.
    template <typename Impl>
    BindingBuilder& FromInstance(std::shared_ptr<Impl> instance) {
        if (!instance) throw DIException("FromInstance was given a null object for '" + Names() + "'");
        SetInstance<Impl>(std::shared_ptr<void>(std::move(instance)));
        return *this;
    }
    // A copy of a value, owned by the container (flags, numbers, records).
    template <typename Impl>
    BindingBuilder& FromValue(Impl value) {
        SetInstance<Impl>(std::shared_ptr<void>(std::make_shared<Impl>(std::move(value))));
        return *this;
    }
    // `method(Container&)` answers a std::shared_ptr of the object to use.
    template <typename Method>
    BindingBuilder& FromMethod(Method method);

    BindingBuilder& AsSingle() {
        m_provider->scope = Detail::Scope::Single;
        return *this;
    }
    BindingBuilder& AsTransient() {
        if (m_provider->instance && !m_provider->create)
            throw DIException("A bound instance of '" + Names() + "' cannot be transient");
        m_provider->scope = Detail::Scope::Transient;
        return *this;
    }
    BindingBuilder& WithId(std::string id) {
        for (auto& binding : m_bindings) binding->id = id;
        return *this;
    }
    // Created when the container is built (now, if it is built already).
    BindingBuilder& NonLazy();

private:
    template <typename Impl>
    void CheckContracts() const {
        static_assert((std::is_convertible_v<Impl*, Contracts*> && ...),
                      "the implementation must derive from every contract it is bound to");
    }
    template <typename Impl>
    void SetCasts() {
        size_t i = 0;
        ((m_bindings[i++]->cast = &Detail::Upcast<Impl, Contracts>), ...);
        m_provider->implName = TypeName<Impl>();
        m_provider->lifecycle = &Detail::RegisterLifecycleOf<Impl>;
        m_provider->hasLifecycle = Detail::HasLifecycle<Impl>;
    }
    template <typename Impl>
    void SetInstance(std::shared_ptr<void> object);
    std::string Names() const;

    Container& m_container;
    std::array<std::shared_ptr<Detail::Binding>, Count> m_bindings;
    std::shared_ptr<Detail::Provider> m_provider;
};

// The dependency-injection container: bindings, sub-containers, installers,
// life-cycle steps and a signal bus. Lookups that miss here fall back to the
// parent. A container owns what it created and disposes it when it ends,
// children first. Main thread only.
//
// How a class receives its services: give it a constructor taking
// `Engine::DI::Container&` (resolve what it needs there), or derive it from
// IInjectable and resolve in Inject(). Objects created elsewhere are handed
// to Inject(obj) before their first life-cycle call.
class Container {
public:
    explicit Container(std::string name = "Root");
    ~Container();
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    // A child whose lookups fall back to this container. The child is disposed
    // with its parent at the latest.
    std::unique_ptr<Container> CreateSubContainer(std::string name);

    const std::string& Name() const { return m_name; }
    Container* Parent() const { return m_parent; }
    bool IsBuilt() const { return m_built; }
    bool IsDisposed() const { return m_disposed; }

    // ---- Bindings ------------------------------------------------------------
    template <typename... Contracts>
    BindingBuilder<Contracts...> Bind();
    template <typename Impl, typename... Interfaces>
    BindingBuilder<Impl, Interfaces...> BindInterfacesAndSelfTo() {
        auto builder = Bind<Impl, Interfaces...>();
        builder.template To<Impl>();
        return builder;
    }
    template <typename Impl, typename... Interfaces>
    BindingBuilder<Interfaces...> BindInterfacesTo() {
        static_assert(sizeof...(Interfaces) > 0, "list the interfaces to bind");
        auto builder = Bind<Interfaces...>();
        builder.template To<Impl>();
        return builder;
    }
    // Removes this container's bindings of T under `id` (parents untouched).
    template <typename T>
    size_t Unbind(const std::string& id = {}) {
        return UnbindRaw(std::type_index(typeid(T)), id);
    }
    template <typename... Contracts>
    BindingBuilder<Contracts...> Rebind() {
        (Unbind<Contracts>(), ...);
        return Bind<Contracts...>();
    }
    // In this container or a parent.
    template <typename T>
    bool HasBinding(const std::string& id = {}) const {
        return FindBinding(std::type_index(typeid(T)), TypeName<T>(), id) != nullptr;
    }

    // Life-cycle calls of objects of class T run at `order` (default 0,
    // lower first); ties keep registration order (reversed for Dispose).
    template <typename T>
    void BindExecutionOrder(int order) {
        m_executionOrders[std::type_index(typeid(T))] = order;
    }

    // ---- Resolution ----------------------------------------------------------
    // Throws DIException naming the type, the identifier and the containers
    // searched when nothing is bound.
    template <typename T>
    std::shared_ptr<T> Resolve(const std::string& id = {}) {
        return std::static_pointer_cast<T>(ResolveRaw(std::type_index(typeid(T)), TypeName<T>(), id, false));
    }
    // Null when nothing is bound (construction errors still throw).
    template <typename T>
    std::shared_ptr<T> TryResolve(const std::string& id = {}) {
        return std::static_pointer_cast<T>(ResolveRaw(std::type_index(typeid(T)), TypeName<T>(), id, true));
    }
    // Every binding of T under `id`: the root container's first, each
    // container's in binding order.
    template <typename T>
    std::vector<std::shared_ptr<T>> ResolveAll(const std::string& id = {}) {
        std::vector<std::shared_ptr<T>> out;
        for (auto& object : ResolveAllRaw(std::type_index(typeid(T)), id))
            out.push_back(std::static_pointer_cast<T>(object));
        return out;
    }

    // A new T made the way bound classes are made, with extra constructor
    // arguments after the container; not owned by the container.
    template <typename T, typename... Args>
    std::shared_ptr<T> Instantiate(Args&&... args);

    // Hands this container to an object it did not create.
    void Inject(IInjectable& object) { object.Inject(*this); }
    // Injects when the container is built (now, if it is built already). The
    // queue keeps the object alive until then.
    void QueueForInject(std::shared_ptr<IInjectable> object);

    // ---- Installation and life cycle -----------------------------------------
    std::vector<std::shared_ptr<Installer>>& Installers() { return m_installers; }
    std::vector<std::shared_ptr<Installer>>& InstallerAssets() { return m_installerAssets; }
    std::vector<std::shared_ptr<Installer>>& TemplateInstallers() { return m_templateInstallers; }
    // Runs at the start of Build(), before any installer (may edit the lists).
    Event<Container&> BeforeInstall;

    // Installs (plain installers in order, then installer assets, then
    // template installers, each sorted by installation order), injects the
    // queued objects, creates the eager objects and every single with
    // life-cycle steps, initialises them and hooks the tickables to `loop`.
    void Build(FrameLoop* loop = FrameLoop::Current());
    // Disposes children, unhooks ticks, runs Dispose steps, releases owned
    // objects (newest first). Also run by the destructor.
    void Dispose();

    // Ticks by hand (the frame loop hooks call these).
    void Tick();
    void LateTick();
    void FixedTick();

    SignalBus& Signals() { return *m_signals; }
    template <typename T>
    void DeclareSignal(SignalSubscribers subscribers = SignalSubscribers::Required) {
        m_signals->DeclareSignal<T>(subscribers);
    }

    // Internal: called by bindings and life-cycle registration.
    void RegisterLifecycle(Detail::LifecycleEntry entry);
    void ProduceEager(const std::shared_ptr<Detail::Provider>& provider);
    void CheckOpen() const;

private:
    struct Tag {};

public:
    Container(Tag, std::string name, Container* parent);

private:
    struct OrderedEntry {
        int order;
        uint64_t sequence;
        size_t index;  // into m_lifecycle
    };

    std::shared_ptr<Detail::Binding> AddBinding(std::type_index contract, const std::string& name,
                                                std::shared_ptr<Detail::Provider> provider);
    const Detail::Binding* FindBinding(std::type_index contract, const std::string& name,
                                       const std::string& id) const;
    std::shared_ptr<void> ResolveRaw(std::type_index contract, const std::string& name, const std::string& id,
                                     bool optional);
    std::vector<std::shared_ptr<void>> ResolveAllRaw(std::type_index contract, const std::string& id);
    std::shared_ptr<void> Produce(const Detail::Binding& binding);
    std::shared_ptr<void> ProduceImpl(Detail::Provider& provider);
    size_t UnbindRaw(std::type_index contract, const std::string& id);
    std::string ChainText() const;
    int ExecutionOrderOf(std::type_index type) const;
    void InitializeEntry(size_t index);
    void MergePendingTicks();
    void HookLoop(FrameLoop* loop);
    void UnhookLoop();

    std::string m_name;
    Container* m_parent = nullptr;
    std::vector<Container*> m_children;
    std::unique_ptr<SignalBus> m_signals;
    std::vector<std::shared_ptr<Detail::Binding>> m_bindings;
    std::vector<std::shared_ptr<void>> m_owned;  // created objects, oldest first
    std::vector<std::shared_ptr<IInjectable>> m_injectQueue;
    std::vector<std::shared_ptr<Installer>> m_installers;
    std::vector<std::shared_ptr<Installer>> m_installerAssets;
    std::vector<std::shared_ptr<Installer>> m_templateInstallers;
    std::unordered_map<std::type_index, int> m_executionOrders;

    std::vector<Detail::LifecycleEntry> m_lifecycle;
    std::vector<bool> m_initialized;
    std::vector<OrderedEntry> m_ticks, m_lateTicks, m_fixedTicks;
    std::vector<size_t> m_pendingTicks;  // lifecycle indices not yet merged into the tick lists
    uint64_t m_sequence = 0;

    FrameLoop* m_loop = nullptr;
    HookHandle m_updateHook, m_lateHook, m_fixedHook;
    bool m_installing = false;
    bool m_built = false;
    bool m_disposed = false;
};

// ---- Template definitions -----------------------------------------------------

namespace Detail {

template <typename T, typename... Args>
std::shared_ptr<T> Construct(Container& container, Args&&... args) {
    std::shared_ptr<T> object;
    if constexpr (std::is_constructible_v<T, Container&, Args...>) {
        object = std::make_shared<T>(container, std::forward<Args>(args)...);
    } else {
        static_assert(std::is_constructible_v<T, Args...>,
                      "give the class a constructor taking (Container&, args...) or (args...)");
        object = std::make_shared<T>(std::forward<Args>(args)...);
    }
    if constexpr (std::is_base_of_v<IInjectable, T>) static_cast<IInjectable&>(*object).Inject(container);
    return object;
}

template <typename Impl>
void RegisterLifecycleOf(Container& container, const std::shared_ptr<void>& object) {
    if constexpr (HasLifecycle<Impl>) {
        Impl* typed = static_cast<Impl*>(object.get());
        LifecycleEntry entry;
        entry.type = std::type_index(typeid(Impl));
        entry.object = typed;
        entry.keepAlive = object;
        if constexpr (std::is_base_of_v<IInitializable, Impl>) entry.initializable = typed;
        if constexpr (std::is_base_of_v<ITickable, Impl>) entry.tickable = typed;
        if constexpr (std::is_base_of_v<ILateTickable, Impl>) entry.lateTickable = typed;
        if constexpr (std::is_base_of_v<IFixedTickable, Impl>) entry.fixedTickable = typed;
        if constexpr (std::is_base_of_v<IDisposable, Impl>) entry.disposable = typed;
        container.RegisterLifecycle(std::move(entry));
    } else {
        (void)container;
        (void)object;
    }
}

}  // namespace Detail

template <typename... Contracts>
BindingBuilder<Contracts...> Container::Bind() {
    static_assert(sizeof...(Contracts) > 0, "bind at least one type");
    CheckOpen();
    auto provider = std::make_shared<Detail::Provider>();
    provider->owner = this;
    std::array<std::shared_ptr<Detail::Binding>, sizeof...(Contracts)> bindings{
        AddBinding(std::type_index(typeid(Contracts)), TypeName<Contracts>(), provider)...};
    BindingBuilder<Contracts...> builder(*this, std::move(bindings), std::move(provider));
    using First = std::tuple_element_t<0, std::tuple<Contracts...>>;
    if constexpr (sizeof...(Contracts) == 1 && Detail::Constructible<First>) builder.template To<First>();
    return builder;
}

template <typename... Contracts>
template <typename Impl>
BindingBuilder<Contracts...>& BindingBuilder<Contracts...>::To() {
    CheckContracts<Impl>();
    static_assert(Detail::Constructible<Impl>,
                  "the implementation needs a constructor taking Container& or a default constructor");
    SetCasts<Impl>();
    m_provider->instance.reset();
    m_provider->create = [](Container& container) -> std::shared_ptr<void> {
        return Detail::Construct<Impl>(container);
    };
    return *this;
}

template <typename... Contracts>
template <typename Method>
BindingBuilder<Contracts...>& BindingBuilder<Contracts...>::FromMethod(Method method) {
    using Result = std::invoke_result_t<Method&, Container&>;
    using Impl = typename Result::element_type;
    CheckContracts<Impl>();
    SetCasts<Impl>();
    m_provider->instance.reset();
    m_provider->create = [method = std::move(method)](Container& container) mutable -> std::shared_ptr<void> {
        return std::shared_ptr<void>(method(container));
    };
    return *this;
}

template <typename... Contracts>
template <typename Impl>
void BindingBuilder<Contracts...>::SetInstance(std::shared_ptr<void> object) {
    CheckContracts<Impl>();
    SetCasts<Impl>();
    m_provider->create = nullptr;
    m_provider->scope = Detail::Scope::Single;
    m_provider->instance = std::move(object);
    m_provider->lifecycleRegistered = false;
    if (m_container.IsBuilt()) m_container.ProduceEager(m_provider);
}

template <typename... Contracts>
BindingBuilder<Contracts...>& BindingBuilder<Contracts...>::NonLazy() {
    m_provider->nonLazy = true;
    if (m_container.IsBuilt()) m_container.ProduceEager(m_provider);
    return *this;
}

template <typename... Contracts>
std::string BindingBuilder<Contracts...>::Names() const {
    std::string names;
    for (const auto& binding : m_bindings) {
        if (!names.empty()) names += ", ";
        names += *binding->contractName;
    }
    return names;
}

template <typename T, typename... Args>
std::shared_ptr<T> Container::Instantiate(Args&&... args) {
    CheckOpen();
    return Detail::Construct<T>(*this, std::forward<Args>(args)...);
}

}  // namespace Engine::DI
