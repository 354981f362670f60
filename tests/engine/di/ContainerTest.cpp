/*
 * Checks the dependency injection container from the outside: each test binds types, resolves or
 * builds them, and compares pointers, counters or exact error texts. Small service types stand in
 * for game code, and Foo counts its constructions in a static that the fixture zeroes before each
 * test. The life-cycle tests bind a shared Journal first, because Step objects resolve it in their
 * constructors and write every later call to it, which turns creation, ticking and destruction
 * into one ordered list. Installer tests use the same idea with a log of names, and factory tests
 * check that each call makes a new object while services stay shared.
 */
#include "engine/di/Container.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"
#include "engine/di/Factory.h"

namespace {

using Engine::DI::Container;
using Engine::DI::DIException;

// Value tells the tests which implementation they were given: 7 means Foo and 9 means OtherFoo.
struct IFoo {
    virtual ~IFoo() = default;
    virtual int Value() const = 0;
};
struct IBar {
    virtual ~IBar() = default;
    virtual std::string Label() const = 0;
};
// Two interfaces at different offsets, so a wrong pointer cast shows.
struct Foo : IFoo, IBar {
    // One count for the whole process, whichever container made the object. Foo objects a test
    // makes by itself count as well, so tests compare it only where the container is the sole
    // maker.
    static inline int created = 0;
    Foo() { ++created; }
    int Value() const override { return 7; }
    std::string Label() const override { return "foo"; }
};
// Leaves Foo::created alone, so it can be bound beside Foo without disturbing the counts.
struct OtherFoo : IFoo {
    int Value() const override { return 9; }
};

// Receives its services through its constructor.
struct NeedsFoo {
    // The lookup runs while NeedsFoo is being constructed, so IFoo has to be bound by then. If
    // Resolve throws, the constructor is left by the exception and no NeedsFoo exists.
    explicit NeedsFoo(Container& c) : foo(c.Resolve<IFoo>()) {}
    std::shared_ptr<IFoo> foo;
};
// Receives its services through Inject.
struct Injected : Engine::DI::IInjectable {
    // The count goes up only after Resolve has returned, so a failed injection leaves it
    // unchanged. A value of 2 would reveal an object that was injected twice.
    void Inject(Container& c) override { foo = c.Resolve<IFoo>(); ++injections; }
    std::shared_ptr<IFoo> foo;
    int injections = 0;
};

class ContainerTest : public ::testing::Test {
protected:
    // The static outlives each test, so without this the expected counts would depend on which
    // tests ran before.
    void SetUp() override { Foo::created = 0; }
};

TEST_F(ContainerTest, WithInterfacesGivesOneInstanceUnderEveryContract) {
    Container c("App");
    // Registers three contracts, Foo, IFoo and IBar, that share one provider. Separate bindings
    // would each make their own Foo, and the count below would be above 1.
    c.BindInterfacesAndSelfTo<Foo, IFoo, IBar>().AsSingle();
    auto self = c.Resolve<Foo>();
    auto foo = c.Resolve<IFoo>();
    auto bar = c.Resolve<IBar>();
    // The cast shifts the pointer to the base part inside the same object, so equal pointers prove
    // both the shared instance and the right offset.
    EXPECT_EQ(static_cast<IFoo*>(self.get()), foo.get());
    EXPECT_EQ(static_cast<IBar*>(self.get()), bar.get());
    EXPECT_EQ(bar->Label(), "foo");  // a bad cast would call the wrong slot or crash
    EXPECT_EQ(Foo::created, 1);

    Container onlyInterfaces;
    onlyInterfaces.BindInterfacesTo<Foo, IFoo, IBar>().AsSingle();
    // The class itself was not registered, only its interfaces. TryResolve reports that with null
    // where Resolve would throw.
    EXPECT_EQ(onlyInterfaces.TryResolve<Foo>(), nullptr);
    EXPECT_EQ(onlyInterfaces.Resolve<IBar>()->Label(), "foo");
}

TEST_F(ContainerTest, SingleSharesTransientMakesNewOnes) {
    Container c;
    c.Bind<IFoo>().To<Foo>().AsSingle();
    // A contract of its own next to IFoo: the two bindings have separate scopes, so the single
    // IFoo is not affected by the transient Foo.
    c.Bind<Foo>().AsTransient();
    EXPECT_EQ(c.Resolve<IFoo>(), c.Resolve<IFoo>());
    EXPECT_NE(c.Resolve<Foo>(), c.Resolve<Foo>());
}

TEST_F(ContainerTest, InstancesValuesAndMethods) {
    Container c;
    Foo owned;  // lives outside the container
    // Binding by reference hands out the address of this very object, which the pointer comparison
    // below confirms.
    c.Bind<IBar>().FromInstance(owned);
    c.Bind<bool>().WithId("AutoStartWaiters").FromValue(false);
    c.Bind<int>().WithId("answer").FromValue(42);
    // Captured by reference in the factory method, so it counts how often the container really
    // calls it.
    int calls = 0;
    c.Bind<IFoo>()
        .FromMethod([&](Container&) {
            ++calls;
            return std::make_shared<OtherFoo>();
        })
        .AsSingle();
    EXPECT_EQ(c.Resolve<IBar>().get(), static_cast<IBar*>(&owned));
    // Values come back through a pointer like any other service, hence the dereference.
    EXPECT_FALSE(*c.Resolve<bool>("AutoStartWaiters"));
    EXPECT_EQ(*c.Resolve<int>("answer"), 42);
    EXPECT_EQ(c.TryResolve<int>(), nullptr);  // identifiers are part of the key
    EXPECT_EQ(c.Resolve<IFoo>()->Value(), 9);
    // The result is dropped on purpose: this second lookup has to reuse the object from the first
    // one, so the method has still run just once.
    c.Resolve<IFoo>();
    EXPECT_EQ(calls, 1);
}

TEST_F(ContainerTest, ConstructorAndInjectReceiveServices) {
    Container c;
    c.BindInterfacesAndSelfTo<Foo, IFoo>().AsSingle();
    c.Bind<NeedsFoo>().AsSingle();
    c.Bind<Injected>().AsSingle();
    // Both sides must be the same IFoo object; a container that built a new service for each
    // consumer would fail here.
    EXPECT_EQ(c.Resolve<NeedsFoo>()->foo, c.Resolve<IFoo>());
    EXPECT_EQ(c.Resolve<Injected>()->foo, c.Resolve<IFoo>());
    // This is the second lookup of Injected, and the count is still 1: injection belongs to
    // creation, not to each Resolve.
    EXPECT_EQ(c.Resolve<Injected>()->injections, 1);

    Injected external;  // e.g. a component of an instantiated template
    // The object is not bound in c. Inject only runs its Inject method against the container, so
    // callers can fill objects that were made elsewhere.
    c.Inject(external);
    EXPECT_EQ(external.foo, c.Resolve<IFoo>());
}

TEST_F(ContainerTest, QueuedObjectsAreInjectedAtBuildBeforeInitialize) {
    // Takes the queued object in its constructor but looks at its foo only in Initialize.
    // Recording the answer at that moment proves the order; a check after Build could not tell
    // which step came first.
    struct Probe : Engine::DI::IInitializable {
        explicit Probe(Container& c) : queued(c.Resolve<Injected>("queued")) {}
        void Initialize() override { sawInjected = queued->foo != nullptr; }
        std::shared_ptr<Injected> queued;
        bool sawInjected = false;
    };
    Container c;
    auto queued = std::make_shared<Injected>();
    c.Bind<Injected>().WithId("queued").FromInstance(queued);
    // IFoo is not bound yet at this point. Queuing is still fine because the injection waits for
    // Build, by which time the binding below exists.
    c.QueueForInject(queued);
    c.Bind<IFoo>().To<Foo>().AsSingle();
    c.Bind<Probe>().AsSingle();
    EXPECT_EQ(queued->foo, nullptr);
    c.Build(nullptr);
    // The object is both bound as an instance and queued, and must still be injected exactly once.
    EXPECT_EQ(queued->injections, 1);
    EXPECT_TRUE(c.Resolve<Probe>()->sawInjected);

    auto late = std::make_shared<Injected>();
    c.QueueForInject(late);  // built already: injected at once
    EXPECT_EQ(late->injections, 1);
}

TEST_F(ContainerTest, NonLazyIsCreatedAtBuildLazyOnFirstUse) {
    Container c;
    // NonLazy alone does not create anything before the build; the count stays 0 until Build runs.
    c.Bind<Foo>().AsSingle().NonLazy();
    c.Bind<IFoo>().To<Foo>().AsSingle();  // a second, lazy provider
    EXPECT_EQ(Foo::created, 0);
    c.Build(nullptr);
    EXPECT_EQ(Foo::created, 1);
    // IFoo has its own single scope, separate from the Foo binding, so this first use makes
    // another Foo and the count goes from 1 to 2.
    c.Resolve<IFoo>();
    EXPECT_EQ(Foo::created, 2);
    // The identifier makes this a new key beside the plain Foo binding, so a third object is made.
    c.Bind<Foo>().WithId("late").AsSingle().NonLazy();  // after the build: at once
    EXPECT_EQ(Foo::created, 3);
}

TEST_F(ContainerTest, ResolveAllKeepsBindingOrderParentsFirst) {
    Container root("App");
    root.Bind<IFoo>().To<Foo>().AsSingle();
    auto child = root.CreateSubContainer("Module");
    child->Bind<IFoo>().To<OtherFoo>().AsSingle();
    // Transient providers take part in ResolveAll too: one object is made for the list, in the
    // place its binding has.
    child->Bind<IFoo>().To<Foo>().AsTransient();
    std::vector<int> values;
    for (const auto& foo : child->ResolveAll<IFoo>()) values.push_back(foo->Value());
    // The leading 7 comes from the root's binding; 9 and 7 are the child's two, in the order they
    // were bound.
    EXPECT_EQ(values, (std::vector<int>{7, 9, 7}));
    // Lookup goes from child to parent only, so the root does not see the child's bindings. A
    // contract without bindings gives an empty list, not an exception.
    EXPECT_EQ(root.ResolveAll<IFoo>().size(), 1u);
    EXPECT_TRUE(root.ResolveAll<IBar>().empty());
    // Two local bindings make a single lookup ambiguous, not a silent pick.
    EXPECT_THROW(child->Resolve<IFoo>(), DIException);
}

TEST_F(ContainerTest, UnbindAndRebindReplaceOnlyLocalBindings) {
    Container root;
    root.Bind<IFoo>().To<Foo>().AsSingle();
    auto child = root.CreateSubContainer("Child");
    child->Bind<IFoo>().To<OtherFoo>().AsSingle();
    // The nearest container wins: the child's own binding hides the root's while it exists.
    EXPECT_EQ(child->Resolve<IFoo>()->Value(), 9);
    // Unbind returns the number of bindings it removed, here one, and 0 for a contract that had
    // none.
    EXPECT_EQ(child->Unbind<IFoo>(), 1u);
    EXPECT_EQ(child->Resolve<IFoo>()->Value(), 7);  // falls back to the parent again
    // The child resolved the root's old 7 just above and must now get 9, so a child may not hold
    // on to what a parent once returned.
    root.Rebind<IFoo>().To<OtherFoo>().AsSingle();
    EXPECT_EQ(child->Resolve<IFoo>()->Value(), 9);
    EXPECT_EQ(root.Unbind<IBar>(), 0u);
}

TEST_F(ContainerTest, SubContainerResolvesParentsSinglesInTheParent) {
    Container root("App");
    root.Bind<IFoo>().To<Foo>().AsSingle();
    root.Bind<NeedsFoo>().AsSingle();
    auto child = root.CreateSubContainer("Level");
    // A decoy: if NeedsFoo were constructed against the child, it would receive this one and the
    // value below would be 9.
    child->Bind<IFoo>().To<OtherFoo>().AsSingle();
    // NeedsFoo belongs to the root, so it gets the root's IFoo.
    EXPECT_EQ(child->Resolve<NeedsFoo>()->foo->Value(), 7);
    // Asking through the child or the root gives the same single, because it lives in the
    // container that holds the binding.
    EXPECT_EQ(child->Resolve<NeedsFoo>(), root.Resolve<NeedsFoo>());
    // Every container answers for itself: the child yields its own Container and SignalBus rather
    // than the root's.
    EXPECT_EQ(child->Resolve<Container>().get(), child.get());
    EXPECT_EQ(child->Resolve<Engine::DI::SignalBus>().get(), &child->Signals());
}

TEST_F(ContainerTest, MissingBindingNamesTypeIdentifierAndChain) {
    Container root("App");
    auto module = root.CreateSubContainer("GameCore");
    auto level = module->CreateSubContainer("Level");
    // Each row pairs an identifier with the full message. The containers are listed in lookup
    // order, from the one that was asked up to the root.
    struct Table {
        std::string id;
        std::string expected;
    } cases[] = {
        {"", "No binding for '(anonymous namespace)::IFoo' in containers 'Level' -> 'GameCore' -> 'App'"},
        {"hero", "No binding for '(anonymous namespace)::IFoo' with identifier 'hero' in containers 'Level' -> "
                 "'GameCore' -> 'App'"},
    };
    for (const auto& entry : cases) {
        try {
            level->Resolve<IFoo>(entry.id);
            // Reached only when Resolve returns normally, so a missing exception fails the test
            // instead of passing unnoticed.
            ADD_FAILURE() << "expected a DIException";
        } catch (const DIException& error) {
            EXPECT_EQ(std::string(error.what()), entry.expected);
        }
        EXPECT_EQ(level->TryResolve<IFoo>(entry.id), nullptr);
    }
    // Inside a construction the message says what needed it.
    root.Bind<NeedsFoo>().AsSingle();
    // The request starts at Level, but NeedsFoo is bound in App, so the search for its IFoo starts
    // there and the message names App alone.
    try {
        level->Resolve<NeedsFoo>();
        ADD_FAILURE() << "expected a DIException";
    } catch (const DIException& error) {
        EXPECT_EQ(std::string(error.what()),
                  "No binding for '(anonymous namespace)::IFoo' in containers 'App', needed while constructing "
                  "'(anonymous namespace)::NeedsFoo'");
    }
    // The failed construction left nothing half made: binding IFoo fixes it.
    root.Bind<IFoo>().To<Foo>().AsSingle();
    EXPECT_NE(level->Resolve<NeedsFoo>()->foo, nullptr);
}

// The two types refer to each other, so one has to be declared ahead. CycleA's constructor is
// defined further down, once CycleB is complete.
struct CycleB;
struct CycleA {
    explicit CycleA(Container& c);
    std::shared_ptr<CycleB> b;
};
struct CycleB {
    explicit CycleB(Container& c) : a(c.Resolve<CycleA>()) {}
    std::shared_ptr<CycleA> a;
};
CycleA::CycleA(Container& c) : b(c.Resolve<CycleB>()) {}

// Resolving CycleA constructs CycleB, which asks for CycleA while that is still under
// construction. The message lists the path with the repeated type at both ends.
TEST_F(ContainerTest, CircularConstructionIsNamed) {
    Container c;
    c.Bind<CycleA>().AsSingle();
    c.Bind<CycleB>().AsSingle();
    try {
        c.Resolve<CycleA>();
        ADD_FAILURE() << "expected a DIException";
    } catch (const DIException& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Circular dependency: '(anonymous namespace)::CycleA' -> '(anonymous namespace)::CycleB' -> "
                  "'(anonymous namespace)::CycleA'");
    }
    // Detection state is unwound: asking again gives the same error, not a stale one.
    EXPECT_THROW(c.Resolve<CycleB>(), DIException);
}

TEST_F(ContainerTest, UnimplementedAbstractBindingIsAClearError) {
    Container c("App");
    // Neither To nor From follows, so the container would have to construct IFoo itself, which an
    // abstract class rules out. Bind accepts this and the error comes at Resolve.
    c.Bind<IFoo>();
    EXPECT_THROW(c.Resolve<IFoo>(), DIException);
    // The method hands back an empty pointer. That must end in an exception too, not in a null
    // service passed on to the caller.
    c.Bind<IBar>().FromMethod([](Container&) { return std::shared_ptr<Foo>(); }).AsSingle();
    EXPECT_THROW(c.Resolve<IBar>(), DIException);
}

// ---- Life cycle -----------------------------------------------------------------

struct Journal {
    // Held through shared_ptr by the test and by every Step, so it is still there to read after
    // the container is gone.
    std::vector<std::string> lines;
};

// N makes each Step a distinct type, so several can be bound side by side and ordered one by one.
// Log appends it: "tick" from Step<3> becomes "tick3".
template <int N>
struct Step : Engine::DI::IInitializable, Engine::DI::ITickable, Engine::DI::ILateTickable,
              Engine::DI::IFixedTickable, Engine::DI::IDisposable {
    explicit Step(Container& c) : journal(c.Resolve<Journal>()) { Log("new"); }
    // Members are destroyed after the destructor body, so the journal pointer is still valid for
    // this last entry.
    ~Step() override { journal->lines.push_back("~" + std::to_string(N)); }
    void Initialize() override { Log("init"); }
    void Tick() override { Log("tick"); }
    void LateTick() override { Log("late"); }
    void FixedTick() override { Log("fixed"); }
    void Dispose() override { Log("dispose"); }
    void Log(const std::string& what) { journal->lines.push_back(what + std::to_string(N)); }
    std::shared_ptr<Journal> journal;
};

TEST_F(ContainerTest, LifeCycleFollowsExecutionOrderAndFrameLoopPhases) {
    auto journal = std::make_shared<Journal>();
    Engine::FrameLoop loop(std::make_unique<Engine::SimulatedClock>(50.0));  // one fixed step per frame
    {
        // The inner block ends the container's life while loop and journal live on, so the entries
        // of its destruction can be read afterwards.
        Container c("App");
        c.Bind<Journal>().FromInstance(journal);
        c.Bind<Step<1>>().AsSingle();  // nobody asks for these: life-cycle steps make them eager
        c.Bind<Step<2>>().AsSingle();
        c.Bind<Step<3>>().AsSingle();
        // Puts Step<3> ahead of the two without an order, which keep their binding order.
        // Construction is not affected: the expected list has new1, new2, new3 but init3 first.
        c.BindExecutionOrder<Step<3>>(-1);
        c.Build(&loop);
        EXPECT_EQ(journal->lines,
                  (std::vector<std::string>{"new1", "new2", "new3", "init3", "init1", "init2"}));
        journal->lines.clear();
        loop.RunFrame();
        EXPECT_EQ(journal->lines, (std::vector<std::string>{"fixed3", "fixed1", "fixed2", "tick3", "tick1", "tick2",
                                                            "late3", "late1", "late2"}));
        // Drops the frame's entries so that only what the destructor of c writes is left to
        // compare.
        journal->lines.clear();
    }
    // Dispose: lower order first, newest first within an order; then release, newest first.
    EXPECT_EQ(journal->lines,
              (std::vector<std::string>{"dispose3", "dispose2", "dispose1", "~3", "~2", "~1"}));
    journal->lines.clear();
    loop.RunFrame();  // the hooks went with the container
    EXPECT_TRUE(journal->lines.empty());
}

TEST_F(ContainerTest, ChildrenAreDisposedBeforeParents) {
    auto journal = std::make_shared<Journal>();
    auto root = std::make_unique<Container>("App");
    root->Bind<Journal>().FromInstance(journal);
    root->Bind<Step<1>>().AsSingle();
    root->Build(nullptr);
    auto module = root->CreateSubContainer("Module");
    module->Bind<Step<2>>().AsSingle();
    module->Build(nullptr);
    auto level = module->CreateSubContainer("Level");
    level->Bind<Step<3>>().AsSingle();
    level->Build(nullptr);
    journal->lines.clear();

    // Destroying the root has to dispose the whole tree, deepest container first. Each level also
    // releases its objects before the next begins, which is why "~3" comes before "dispose2".
    root.reset();  // the module and level containers are still held here
    EXPECT_EQ(journal->lines,
              (std::vector<std::string>{"dispose3", "~3", "dispose2", "~2", "dispose1", "~1"}));
    EXPECT_TRUE(level->IsDisposed());
    // Journal is bound in App, yet a disposed container refuses every lookup instead of asking its
    // parent.
    EXPECT_THROW(level->Resolve<Journal>(), DIException);
    level.reset();
    module.reset();  // destroying disposed shells after their parent is safe
}

TEST_F(ContainerTest, LateCreatedTickableJoinsNextFrame) {
    auto journal = std::make_shared<Journal>();
    Engine::FrameLoop loop(std::make_unique<Engine::SimulatedClock>(60.0));
    Container c;
    c.Bind<Journal>().FromInstance(journal);
    c.Build(&loop);
    c.Bind<Step<4>>().AsSingle();  // bound after the build: created on first use
    c.Resolve<Step<4>>();
    // With the container already built, the first lookup both constructs and initializes the
    // object.
    EXPECT_EQ(journal->lines, (std::vector<std::string>{"new4", "init4"}));
    journal->lines.clear();
    loop.RunFrame();
    // There is no "fixed4" here: a frame of 1/60 s is shorter than the 1/50 s that gave one fixed
    // step in the test above.
    EXPECT_EQ(journal->lines, (std::vector<std::string>{"tick4", "late4"}));
}

// ---- Installers -----------------------------------------------------------------

struct RecordingInstaller : Engine::DI::Installer {
    // Keeps a reference to the log, so the vector has to outlive the installer.
    RecordingInstaller(std::vector<std::string>& log, std::string name, int order)
        : log(log), name(std::move(name)), order(order) {}
    void InstallBindings(Container&) override { log.push_back(name); }
    int InstallationOrder() const override { return order; }
    std::vector<std::string>& log;
    std::string name;
    int order;
};

TEST_F(ContainerTest, InstallersRunPlainInOrderThenAssetsByOrderAfterTheHook) {
    std::vector<std::string> log;
    Container c("App");
    auto make = [&](std::string name, int order) { return std::make_shared<RecordingInstaller>(log, name, order); };
    c.Installers().push_back(make("scene", 0));
    c.InstallerAssets().push_back(make("configs", 0));
    c.InstallerAssets().push_back(make("loader", -50));
    c.TemplateInstallers().push_back(make("template", 5));
    // The handler gets the container before any installer has run, so what it adds to the lists
    // still takes part in this build.
    c.BeforeInstall.Add([&](Container& container) {
        log.push_back("hook");
        auto& plain = container.Installers();
        plain.insert(plain.begin(), {make("core", 0), make("boot", 0)});
        // Added last but ordered lowest: the assets run as -100, -50, 0, giving first, loader,
        // configs. Plain installers keep their list order, and the template one follows the
        // assets.
        container.InstallerAssets().push_back(make("first", -100));
    }).Release();
    c.Build(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"hook", "core", "boot", "scene", "first", "loader", "configs",
                                             "template"}));
    // A container can be built only once; the second call throws.
    EXPECT_THROW(c.Build(nullptr), DIException);
}

// ---- Factories ------------------------------------------------------------------

struct Loader {
    // The container comes first and the factory's arguments follow. Inside the initializer,
    // std::move(id) refers to the parameter, not to the member.
    Loader(Container& c, std::string id) : id(std::move(id)), foo(c.Resolve<IFoo>()) {}
    std::string id;
    std::shared_ptr<IFoo> foo;
};

TEST_F(ContainerTest, FactoriesMakeNewObjectsFromArguments) {
    Container c;
    c.Bind<IFoo>().To<Foo>().AsSingle();
    Engine::DI::BindFactory<Loader, std::string>(c);
    // The maker replaces plain construction, which an abstract IFoo would not allow. Its return
    // type is written out because the branches return pointers to different classes.
    Engine::DI::BindFactory<IFoo, int>(c, [](Container&, int value) -> std::shared_ptr<IFoo> {
        if (value == 9) return std::make_shared<OtherFoo>();
        return std::make_shared<Foo>();
    });
    auto factory = c.Resolve<Engine::DI::IFactory<Loader, std::string>>();
    auto a = factory->Create("level_a");
    auto b = factory->Create("level_b");
    EXPECT_EQ(a->id, "level_a");
    EXPECT_EQ(b->id, "level_b");
    EXPECT_NE(a, b);
    // Only the Loader is new on each call; the services it resolves are the container's shared
    // ones.
    EXPECT_EQ(a->foo, c.Resolve<IFoo>());
    auto fooFactory = c.Resolve<Engine::DI::IFactory<IFoo, int>>();
    EXPECT_EQ(fooFactory->Create(9)->Value(), 9);
    EXPECT_EQ(fooFactory->Create(1)->Value(), 7);
}

}  // namespace
