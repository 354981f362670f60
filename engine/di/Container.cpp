/*
 * Dependency injection with nested containers: a contract type plus an id leads to a binding, and
 * its provider makes or returns the object. A lookup starts in the container asked and climbs
 * through its parents, while the object is built in the container that owns the provider. Build
 * runs the installers, injects queued objects, creates the eager ones, initialises them in
 * execution order and only then hooks the frame loop. From then on each frame phase ticks the
 * registered objects by order. Dispose undoes this once, children first, and later calls that need
 * an open container throw.
 */
#include "engine/di/Container.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace Engine::DI {

namespace {

// What is being constructed right now, outermost first: names the path of a
// circular construction and the context of a missing binding.
thread_local std::vector<const std::string*> t_constructing;

// Marks a provider as under construction for one scope. Being a destructor's work, the reset also
// happens when the factory throws, so a failed construction can be tried again and the path stays
// correct.
struct ConstructionGuard {
    Detail::Provider& provider;
    explicit ConstructionGuard(Detail::Provider& p) : provider(p) {
        provider.constructing = true;
        // Only the address is stored, so the provider has to outlive the guard.
        t_constructing.push_back(&provider.implName);
    }
    ~ConstructionGuard() {
        provider.constructing = false;
        t_constructing.pop_back();
    }
};

// With A being built and B being built for it, the result is 'A' -> 'B'. Empty when nothing is
// under construction.
std::string ConstructionPath() {
    std::string path;
    for (const std::string* name : t_constructing) {
        if (!path.empty()) path += " -> ";
        path += "'" + *name + "'";
    }
    return path;
}

std::string IdText(const std::string& id) { return id.empty() ? std::string() : " with identifier '" + id + "'"; }

}  // namespace

Container::Container(std::string name) : Container(Tag{}, std::move(name), nullptr) {}

// The signal bus is chained to the parent's bus, or stands alone for a root container.
Container::Container(Tag, std::string name, Container* parent)
    : m_name(std::move(name)),
      m_parent(parent),
      m_signals(std::make_unique<SignalBus>(parent ? parent->m_signals.get() : nullptr)) {
    // Each container binds itself and its own bus. As the nearest match wins, resolving Container
    // from a child gives the child, not its parent.
    Bind<Container>().FromInstance(*this);
    Bind<SignalBus>().FromInstance(*m_signals);
}

// The parent is null for a root, and also when the parent was disposed first, since that detaches
// its children. Only a child still attached removes itself from the parent's list.
Container::~Container() {
    Dispose();
    if (m_parent) {
        auto& siblings = m_parent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

// The caller owns the child; the parent keeps a plain pointer, which the child's destructor takes
// out again.
std::unique_ptr<Container> Container::CreateSubContainer(std::string name) {
    CheckOpen();
    auto child = std::make_unique<Container>(Tag{}, std::move(name), this);
    m_children.push_back(child.get());
    return child;
}

void Container::CheckOpen() const {
    if (m_disposed) throw DIException("Container '" + m_name + "' is disposed");
}

std::shared_ptr<Detail::Binding> Container::AddBinding(std::type_index contract, const std::string& name,
                                                       std::shared_ptr<Detail::Provider> provider) {
    auto binding = std::make_shared<Detail::Binding>();
    binding->contract = contract;
    // Keeps the address of the caller's string, so that string must live as long as the binding.
    binding->contractName = &name;
    binding->provider = std::move(provider);
    m_bindings.push_back(binding);
    return binding;
}

// Affects this container only, not its parents, and answers how many bindings went. A single
// already created stays in m_owned until Dispose.
size_t Container::UnbindRaw(std::type_index contract, const std::string& id) {
    size_t before = m_bindings.size();
    m_bindings.erase(std::remove_if(m_bindings.begin(), m_bindings.end(),
                                    [&](const auto& b) { return b->contract == contract && b->id == id; }),
                     m_bindings.end());
    return before - m_bindings.size();
}

// The nearest container with a match wins, and duplicates count only within one container. With
// one match in the child and two in the parent, the child's is returned without an error; asked
// directly, the parent throws. Null when the whole chain has none.
const Detail::Binding* Container::FindBinding(std::type_index contract, const std::string& name,
                                              const std::string& id) const {
    for (const Container* c = this; c; c = c->m_parent) {
        const Detail::Binding* found = nullptr;
        for (const auto& binding : c->m_bindings) {
            if (binding->contract != contract || binding->id != id) continue;
            if (found)
                throw DIException("Ambiguous binding: '" + name + "'" + IdText(id) + " is bound more than once in container '" +
                                  c->m_name + "' (use ResolveAll, or Rebind to replace it)");
            found = binding.get();
        }
        if (found) return found;
    }
    return nullptr;
}

std::string Container::ChainText() const {
    std::string chain;
    for (const Container* c = this; c; c = c->m_parent) {
        if (!chain.empty()) chain += " -> ";
        chain += "'" + c->m_name + "'";
    }
    return chain;
}

// `optional` covers a missing binding only: an ambiguous one, a disposed container or a failing
// construction still throws.
std::shared_ptr<void> Container::ResolveRaw(std::type_index contract, const std::string& name, const std::string& id,
                                            bool optional) {
    CheckOpen();
    const Detail::Binding* binding = FindBinding(contract, name, id);
    if (!binding) {
        if (optional) return nullptr;
        std::string message = "No binding for '" + name + "'" + IdText(id) + " in containers " + ChainText();
        if (!t_constructing.empty()) message += ", needed while constructing " + ConstructionPath();
        throw DIException(message);
    }
    return Produce(*binding);
}

// Answers the outermost container's matches first, in binding order within each. The matches are
// collected as shared pointers before anything is produced, because a factory may change the
// binding lists being walked.
std::vector<std::shared_ptr<void>> Container::ResolveAllRaw(std::type_index contract, const std::string& id) {
    CheckOpen();
    std::vector<const Container*> chain;
    for (const Container* c = this; c; c = c->m_parent) chain.push_back(c);
    std::vector<std::shared_ptr<Detail::Binding>> matches;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const auto& binding : (*it)->m_bindings)
            if (binding->contract == contract && binding->id == id) matches.push_back(binding);
    std::vector<std::shared_ptr<void>> out;
    out.reserve(matches.size());
    for (const auto& binding : matches) out.push_back(Produce(*binding));
    return out;
}

std::shared_ptr<void> Container::Produce(const Detail::Binding& binding) {
    std::shared_ptr<void> impl = ProduceImpl(*binding.provider);
    // Shares ownership with the implementation but points at the contract's address, which can
    // differ from the object's own address under multiple inheritance.
    return std::shared_ptr<void>(impl, binding.cast(impl.get()));
}

// Returns the stored object of a Single provider or runs the factory. Other scopes get a new
// object per call, which the container neither keeps nor registers for life-cycle steps.
std::shared_ptr<void> Container::ProduceImpl(Detail::Provider& provider) {
    Container& owner = *provider.owner;
    if (provider.scope == Detail::Scope::Single && provider.instance) {
        // Reached when an instance was there before its life cycle was registered. The flag is set
        // before the call, so resolving the same provider from inside it does not register twice.
        if (!provider.lifecycleRegistered && provider.lifecycle) {
            provider.lifecycleRegistered = true;
            provider.lifecycle(owner, provider.instance);
        }
        return provider.instance;
    }
    if (!provider.create)
        throw DIException("Binding in container '" + owner.m_name +
                          "' has no implementation: add To<Impl>(), FromInstance, FromValue or FromMethod");
    // Checked before the guard adds this provider, so its name is appended by hand: if A needs B
    // and B needs A, the text ends in 'A' -> 'B' -> 'A'.
    if (provider.constructing)
        throw DIException("Circular dependency: " + ConstructionPath() + " -> '" + provider.implName + "'");

    std::shared_ptr<void> object;
    {
        ConstructionGuard guard(provider);
        // The factory gets the owner, not the container that was asked, so a parent's single
        // cannot pick up dependencies from a child through it.
        object = provider.create(owner);
    }
    if (!object) throw DIException("The factory method for '" + provider.implName + "' answered null");
    if (provider.scope == Detail::Scope::Single) {
        // Stored before the life-cycle call, which may run Initialize at once: code there that
        // resolves this contract again gets this object instead of a second one.
        provider.instance = object;
        // Dependencies made inside the factory were pushed earlier, so m_owned lists them before
        // the objects that use them. Dispose relies on this order.
        owner.m_owned.push_back(object);
        if (provider.lifecycle) {
            provider.lifecycleRegistered = true;
            provider.lifecycle(owner, object);
        }
    }
    return object;
}

void Container::ProduceEager(const std::shared_ptr<Detail::Provider>& provider) { ProduceImpl(*provider); }

// Null is ignored. Before the build is finished the object waits in the queue, as the bindings it
// needs may not be installed yet.
void Container::QueueForInject(std::shared_ptr<IInjectable> object) {
    CheckOpen();
    if (!object) return;
    if (m_built)
        object->Inject(*this);
    else
        m_injectQueue.push_back(std::move(object));
}

// The nearest container that sets an order for the type decides; 0 if none does.
int Container::ExecutionOrderOf(std::type_index type) const {
    for (const Container* c = this; c; c = c->m_parent) {
        auto it = c->m_executionOrders.find(type);
        if (it != c->m_executionOrders.end()) return it->second;
    }
    return 0;
}

// m_initialized runs parallel to m_lifecycle, and both only grow until Dispose, so an index stays
// a valid reference to an entry.
void Container::RegisterLifecycle(Detail::LifecycleEntry entry) {
    for (const auto& existing : m_lifecycle)
        if (existing.object == entry.object) return;  // one object bound twice
    m_lifecycle.push_back(std::move(entry));
    m_initialized.push_back(false);
    size_t index = m_lifecycle.size() - 1;
    const auto& added = m_lifecycle[index];
    // New tickables are parked here and merged at the start of the next tick pass, so registering
    // from inside a Tick does not shift the list being walked.
    if (added.tickable || added.lateTickable || added.fixedTickable) m_pendingTicks.push_back(index);
    // Registered after the build (a late first use): initialise right away.
    if (m_built && !m_disposed) InitializeEntry(index);
}

void Container::InitializeEntry(size_t index) {
    if (m_initialized[index]) return;
    // Set before the call, so a nested request for the same entry does not run Initialize again.
    m_initialized[index] = true;
    if (auto* initializable = m_lifecycle[index].initializable) initializable->Initialize();
}

void Container::MergePendingTicks() {
    if (m_pendingTicks.empty()) return;
    auto insert = [this](std::vector<OrderedEntry>& list, size_t index) {
        OrderedEntry entry{ExecutionOrderOf(m_lifecycle[index].type), ++m_sequence, index};
        // Keeps the list sorted without a full sort. The new entry has the highest sequence, so it
        // lands after its equals: with orders 0, 0, 10, another 0 goes to position 2.
        auto at = std::upper_bound(list.begin(), list.end(), entry, [](const OrderedEntry& a, const OrderedEntry& b) {
            return a.order < b.order || (a.order == b.order && a.sequence < b.sequence);
        });
        list.insert(at, entry);
    };
    for (size_t index : m_pendingTicks) {
        const auto& entry = m_lifecycle[index];
        if (entry.tickable) insert(m_ticks, index);
        if (entry.lateTickable) insert(m_lateTicks, index);
        if (entry.fixedTickable) insert(m_fixedTicks, index);
    }
    m_pendingTicks.clear();
}

void Container::Build(FrameLoop* loop) {
    CheckOpen();
    if (m_built) throw DIException("Container '" + m_name + "' is built already");
    if (m_installing) throw DIException("Container '" + m_name + "' is installing already");
    m_installing = true;
    BeforeInstall.Invoke(*this);

    auto byOrder = [](const std::shared_ptr<Installer>& a, const std::shared_ptr<Installer>& b) {
        return a->InstallationOrder() < b->InstallationOrder();
    };
    std::stable_sort(m_installerAssets.begin(), m_installerAssets.end(), byOrder);
    std::stable_sort(m_templateInstallers.begin(), m_templateInstallers.end(), byOrder);
    // Order values compare only within one list: an installer asset with order -5 still runs after
    // the plain installers, which keep the order they were added in.
    for (auto* list : {&m_installers, &m_installerAssets, &m_templateInstallers}) {
        auto installers = *list;  // an installer may add to the lists; those run next Build
        for (const auto& installer : installers)
            if (installer) installer->InstallBindings(*this);
    }
    m_installing = false;

    // The size is read again on each pass, so objects queued by an Inject call are handled in the
    // same loop.
    for (size_t i = 0; i < m_injectQueue.size(); ++i) m_injectQueue[i]->Inject(*this);
    m_injectQueue.clear();

    // Eager objects in binding order; singles with life-cycle steps too, so
    // their Initialize/Tick/Dispose run without anyone asking for them.
    auto bindings = m_bindings;
    // Walks a copy, since factories may add bindings.
    for (const auto& binding : bindings) {
        auto& provider = *binding->provider;
        bool eager = provider.nonLazy || (provider.scope == Detail::Scope::Single && provider.hasLifecycle);
        // Skips singles already made and registered, for example as a dependency of an earlier
        // binding.
        if (eager && !(provider.instance && provider.lifecycleRegistered)) ProduceImpl(provider);
    }

    // Set before the initialise loop, so an object first created inside some Initialize is
    // initialised on registration. Those registered earlier waited for this point, when the eager
    // objects all exist.
    m_built = true;
    std::vector<OrderedEntry> order;
    for (size_t i = 0; i < m_lifecycle.size(); ++i)
        order.push_back(OrderedEntry{ExecutionOrderOf(m_lifecycle[i].type), i, i});
    std::stable_sort(order.begin(), order.end(),
                     [](const OrderedEntry& a, const OrderedEntry& b) { return a.order < b.order; });
    for (const auto& entry : order) InitializeEntry(entry.index);
    HookLoop(loop);
}

// Without a loop nothing is hooked, and ticks happen only if the caller makes them. The hooks
// capture `this`, so they must be removed before the container goes away; Dispose does that.
void Container::HookLoop(FrameLoop* loop) {
    if (!loop) return;
    m_loop = loop;
    m_fixedHook = loop->AddHook(FramePhase::FixedUpdate, [this] { FixedTick(); });
    m_updateHook = loop->AddHook(FramePhase::Update, [this] { Tick(); });
    m_lateHook = loop->AddHook(FramePhase::LateUpdate, [this] { LateTick(); });
}

void Container::UnhookLoop() {
    if (!m_loop) return;
    m_loop->RemoveHook(m_fixedHook);
    m_loop->RemoveHook(m_updateHook);
    m_loop->RemoveHook(m_lateHook);
    m_loop = nullptr;
}

void Container::Tick() {
    if (m_disposed) return;
    MergePendingTicks();
    // Indexes instead of iterators, because a Tick may grow m_lifecycle. If a Tick disposes the
    // container, the list is emptied and the loop ends.
    for (size_t i = 0; i < m_ticks.size(); ++i) m_lifecycle[m_ticks[i].index].tickable->Tick();
}

void Container::LateTick() {
    if (m_disposed) return;
    MergePendingTicks();
    for (size_t i = 0; i < m_lateTicks.size(); ++i) m_lifecycle[m_lateTicks[i].index].lateTickable->LateTick();
}

void Container::FixedTick() {
    if (m_disposed) return;
    MergePendingTicks();
    for (size_t i = 0; i < m_fixedTicks.size(); ++i) m_lifecycle[m_fixedTicks[i].index].fixedTickable->FixedTick();
}

void Container::Dispose() {
    if (m_disposed) return;
    // Set first, so a nested Dispose returns at once and objects being disposed can no longer
    // resolve from here.
    m_disposed = true;

    // Children first; each removes itself from m_children when destroyed, so
    // walk a copy. A child held elsewhere stays a disposed shell.
    auto children = m_children;
    for (Container* child : children) {
        child->Dispose();
        // Detached only after its Dispose, which still looks up execution orders through the
        // parent.
        child->m_parent = nullptr;
    }
    m_children.clear();
    UnhookLoop();

    // Lower execution order first; newest first within one order.
    std::vector<OrderedEntry> order;
    for (size_t i = 0; i < m_lifecycle.size(); ++i)
        if (m_lifecycle[i].disposable) order.push_back(OrderedEntry{ExecutionOrderOf(m_lifecycle[i].type), i, i});
    std::stable_sort(order.begin(), order.end(), [](const OrderedEntry& a, const OrderedEntry& b) {
        // Entries 0, 1 and 2 with orders 0, 0 and -5 are disposed as 2, 1, 0.
        return a.order < b.order || (a.order == b.order && a.sequence > b.sequence);
    });
    for (const auto& entry : order) {
        try {
            m_lifecycle[entry.index].disposable->Dispose();
        } catch (const std::exception& error) {
            // Keep going: the other objects still need their Dispose.
            Log::Error("Dispose of '{}' in container '{}' failed: {}", Demangle(m_lifecycle[entry.index].type.name()),
                       m_name, error.what());
        }
    }

    m_ticks.clear();
    m_lateTicks.clear();
    m_fixedTicks.clear();
    m_pendingTicks.clear();
    m_lifecycle.clear();
    m_injectQueue.clear();
    // Drops the providers' references first, so that popping m_owned releases the container's last
    // hold on each single, users before their dependencies.
    for (auto& binding : m_bindings) binding->provider->instance.reset();
    m_bindings.clear();
    while (!m_owned.empty()) m_owned.pop_back();  // newest first
    // Last, so destructors of the owned objects can still reach the bus.
    m_signals.reset();
}

}  // namespace Engine::DI
