#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Animator;
struct AnimatorStateInfo;

namespace DI {
class Container;
}

// Code attached to a state of a controller. The Animator calls the hooks from
// its evaluation, never nested: OnStateEnter when the state becomes current,
// OnStateUpdate on each later evaluation while it stays current, OnStateExit
// when it is left (always before the next state's OnStateEnter).
class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;

    virtual void OnStateEnter(Animator& animator, const AnimatorStateInfo& state, int layer) {
        (void)animator, (void)state, (void)layer;
    }
    virtual void OnStateUpdate(Animator& animator, const AnimatorStateInfo& state, int layer) {
        (void)animator, (void)state, (void)layer;
    }
    virtual void OnStateExit(Animator& animator, const AnimatorStateInfo& state, int layer) {
        (void)animator, (void)state, (void)layer;
    }
    // Services, when the Animator's object is injected by a container.
    virtual void Inject(DI::Container& container) { (void)container; }
};

// Behaviours named in controller assets, by name. A name maps to a factory
// (a fresh behaviour per Animator) or to one shared instance.
class StateMachineBehaviourRegistry {
public:
    using Factory = std::function<std::shared_ptr<StateMachineBehaviour>()>;

    static StateMachineBehaviourRegistry& Global();

    void RegisterFactory(std::string name, Factory factory);
    void RegisterInstance(std::string name, std::shared_ptr<StateMachineBehaviour> instance);
    template <typename T>
    void Register(std::string name) {
        RegisterFactory(std::move(name), [] { return std::make_shared<T>(); });
    }
    void Unregister(std::string_view name);
    bool Contains(std::string_view name) const;
    // A new (or the shared) behaviour, or null when the name is unknown.
    std::shared_ptr<StateMachineBehaviour> Create(std::string_view name) const;

private:
    struct Entry {
        std::string name;
        Factory factory;
        std::shared_ptr<StateMachineBehaviour> instance;
    };
    std::vector<Entry> m_entries;
};

}  // namespace Engine
