#pragma once

namespace Engine::DI {

class Container;

// Objects the container did not create (components of an instantiated
// template, queued assets) receive their services through this hook, before
// their first life-cycle call. Objects the container creates get it too, right
// after construction.
class IInjectable {
public:
    virtual ~IInjectable() = default;
    virtual void Inject(Container& container) = 0;
};

// Life-cycle steps. A single instance (or bound instance) whose class derives
// from any of these is created when its container is built and registered with
// that container; calls follow the execution order (BindExecutionOrder), then
// registration order.
class IInitializable {
public:
    virtual ~IInitializable() = default;
    // Once, after the container is built (or at creation when created later).
    virtual void Initialize() = 0;
};

class ITickable {
public:
    virtual ~ITickable() = default;
    // Every frame, in the frame loop's Update phase.
    virtual void Tick() = 0;
};

class ILateTickable {
public:
    virtual ~ILateTickable() = default;
    // Every frame, in the LateUpdate phase.
    virtual void LateTick() = 0;
};

class IFixedTickable {
public:
    virtual ~IFixedTickable() = default;
    // Every fixed step, in the FixedUpdate phase.
    virtual void FixedTick() = 0;
};

class IDisposable {
public:
    virtual ~IDisposable() = default;
    // Once, when the owning container ends (children before parents).
    virtual void Dispose() = 0;
};

}  // namespace Engine::DI
