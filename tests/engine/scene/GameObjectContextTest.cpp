/*
 * Checks that a GameObjectContext gives the objects under it a container of their own. Small
 * installers bind a service, an int and a float, and Consumer components record which container
 * injected them and what they could resolve. The containers form a chain from the hero's to the
 * module's to the application's, so lookups climb towards the application and never down. The
 * fixture builds the application's container first, and each context then becomes its child. Other
 * tests follow disposal, refused templates and installers that are set from code.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/di/Container.h"
#include "engine/di/InstallerRegistry.h"
#include "engine/scene/ConfigAsset.h"
#include "engine/scene/GameObjectContext.h"
#include "tests/engine/scene/AssetFixture.h"

namespace {

using Engine::GameObject;
using Engine::GameObjectContext;
using Engine::DI::Container;

// What a context's installers bind; it says when its container disposes it.
struct ModuleService final : Engine::DI::IDisposable {
    std::string owner;
    std::vector<std::string>* disposed = nullptr;
    // Adds one entry per call, so a service disposed twice would show up twice in the list.
    void Dispose() override {
        if (disposed) disposed->push_back(owner);
    }
};
// ModuleInstaller is registered by name and takes no arguments, so the list reaches it through
// this global. The fixture sets it and clears it again; each service copies the pointer when it is
// installed.
std::vector<std::string>* g_disposed = nullptr;

struct ModuleInstaller final : Engine::DI::Installer {
    void InstallBindings(Container& container) override {
        auto service = std::make_shared<ModuleService>();
        service->owner = "module";
        service->disposed = g_disposed;
        // One shared instance is bound under both its own type and IDisposable. The tests expect a
        // single "module" entry, so two bindings must not mean two disposals.
        container.BindInterfacesAndSelfTo<ModuleService, Engine::DI::IDisposable>().FromInstance(service);
    }
};
RAGFLIP_INSTALLER(ModuleInstaller, "Test.ModuleInstaller");

struct HeroScopeInstaller final : Engine::DI::Installer {
    void InstallBindings(Container& container) override { container.Bind<int>().WithId("lives").FromValue(3); }
};
RAGFLIP_INSTALLER(HeroScopeInstaller, "Test.HeroScopeInstaller");

// An installer asset: a configuration that binds its own value.
struct SpeedConfig final : Engine::ConfigAsset, Engine::DI::Installer {
    // Filled from the asset's JSON, and read only when InstallBindings runs, so the asset has to
    // be loaded before its context installs.
    float m_speed = 0.0f;
    void InstallBindings(Container& container) override { container.Bind<float>().WithId("speed").FromValue(m_speed); }
};
RAGFLIP_CONFIG(SpeedConfig, "Test.SpeedConfig").Field("m_speed", &SpeedConfig::m_speed);
// A configuration that does not derive from Installer, used to provoke the errors for installer
// assets of the wrong kind.
struct PlainConfig final : Engine::ConfigAsset {};
RAGFLIP_CONFIG(PlainConfig, "Test.PlainConfig");

// Notes the container it was injected from and what it found there.
struct Consumer final : Engine::Component {
    std::string TypeName() const override { return "Test.Consumer"; }
    Container* injectedWith = nullptr;
    bool sawModule = false;
    int lives = 0;
    float speed = 0.0f;
    bool sawApp = false;
    // TryResolve gives null when nothing is bound, and the fields then keep their defaults. A 0
    // for lives or speed therefore means that the value was not reachable.
    void Inject(Container& container) override {
        injectedWith = &container;
        sawModule = container.TryResolve<ModuleService>() != nullptr;
        if (auto value = container.TryResolve<int>("lives")) lives = *value;
        if (auto value = container.TryResolve<float>("speed")) speed = *value;
        sawApp = container.TryResolve<std::string>("app") != nullptr;
    }
};
RAGFLIP_COMPONENT(Consumer, "Test.Consumer");

struct ContextFixture : TestSupport::AssetFixture {
    // Declared before the container, so it is destroyed after it.
    std::vector<std::string> disposed;
    Container app{"Application"};
    ContextFixture() {
        g_disposed = &disposed;
        app.Bind<std::string>().WithId("app").FromValue(std::string("yes"));
        app.Build(&loop);
    }
    ~ContextFixture() override { g_disposed = nullptr; }
    static Consumer* At(GameObject* root, const std::string& path) {
        // An empty path stands for the root itself. A missing object and an object without a
        // Consumer both give null.
        GameObject* object = path.empty() ? root : root->FindChild(path);
        return object ? object->GetComponent<Consumer>() : nullptr;
    }
};

// Each test writes only the listed file that it uses, so opening the catalogue must not depend on
// both being there.
constexpr const char* kCatalogue = R"({"assets": [
  {"id": "0123456789abcdef0123456789abcdef", "address": "Speed", "kind": "config", "path": "speed.json"},
  {"id": "fedcba9876543210fedcba9876543210", "address": "Plain", "kind": "config", "path": "plain.json"}]})";

// A level with a module under it, the module's hero with a scope of its own,
// and a sibling outside both.
constexpr const char* kLevel = R"({
  "name": "Level", "components": [{"type": "Test.Consumer"}],
  "children": [
    {"name": "Module", "components": [
       {"type": "Test.Consumer"},
       {"type": "GameObjectContext", "fields": {"installers": ["Test.ModuleInstaller"],
                                                "installerAssets": [{"path": "speed.json"}]}}],
     "children": [
       {"name": "Panel", "components": [{"type": "Test.Consumer"}]},
       {"name": "Hero", "components": [
          {"type": "GameObjectContext", "fields": {"installers": ["Test.HeroScopeInstaller"]}},
          {"type": "Test.Consumer"}],
        "children": [{"name": "Hand", "components": [{"type": "Test.Consumer"}]}]}
     ]},
    {"name": "Outside", "components": [{"type": "Test.Consumer"}]}
  ]})";

TEST_F(ContextFixture, ObjectsUnderAContextAreInjectedFromItsContainerAndOthersFromTheCallers) {
    Write("speed.json", R"({"config": "Test.SpeedConfig", "fields": {"m_speed": 2.5}})");
    Open(kCatalogue);
    Engine::InstantiateOptions options;
    options.container = &app;
    auto result = Engine::TryInstantiate(*Template(kLevel), options);
    // Every error is reported before the assertion below ends the test.
    for (const auto& e : result.errors) ADD_FAILURE() << e;
    ASSERT_TRUE(result);
    GameObject* level = result.Root();
    auto* module = level->FindChild("Module")->GetComponent<GameObjectContext>();
    auto* hero = level->FindChild("Module/Hero")->GetComponent<GameObjectContext>();
    ASSERT_NE(module->GetContainer(), nullptr);
    ASSERT_NE(hero->GetContainer(), nullptr);
    EXPECT_EQ(module->GetContainer()->Parent(), &app);
    EXPECT_EQ(hero->GetContainer()->Parent(), module->GetContainer());
    EXPECT_TRUE(module->GetContainer()->IsBuilt());

    struct Expected {
        const char* path;
        Container* container;
        bool module;
        int lives;
        float speed;
    };
    // Hand shows the whole chain: lives 3 comes from the hero's container, the module service and
    // speed 2.5 from the module's, and the string "app" from the application's. Panel sees no
    // lives, because a child container's bindings are not visible to its parent.
    const Expected cases[] = {
        {"", &app, false, 0, 0.0f},
        {"Outside", &app, false, 0, 0.0f},
        // The context's own object is under it, whatever the component order.
        {"Module", module->GetContainer(), true, 0, 2.5f},
        {"Module/Panel", module->GetContainer(), true, 0, 2.5f},
        {"Module/Hero", hero->GetContainer(), true, 3, 2.5f},
        {"Module/Hero/Hand", hero->GetContainer(), true, 3, 2.5f},
    };
    for (const auto& c : cases) {
        Consumer* consumer = At(level, c.path);
        ASSERT_NE(consumer, nullptr) << c.path;
        // Compares addresses, since a consumer injected from a different container in the chain
        // could still resolve some of the same values.
        EXPECT_EQ(consumer->injectedWith, c.container) << c.path;
        EXPECT_EQ(consumer->sawModule, c.module) << c.path;
        EXPECT_EQ(consumer->lives, c.lives) << c.path;
        EXPECT_FLOAT_EQ(consumer->speed, c.speed) << c.path;
        EXPECT_TRUE(consumer->sawApp) << c.path << ": the application's services are reachable everywhere";
    }
}

TEST_F(ContextFixture, DestroyingTheContextsObjectDisposesItsContainerAndLeavesTheCallersAlone) {
    // The speed is not checked here, but the level's template names this asset, so it must exist
    // for the level to build.
    Write("speed.json", R"({"config": "Test.SpeedConfig", "fields": {"m_speed": 1}})");
    Open(kCatalogue);
    GameObject* level = Engine::Instantiate(*Template(kLevel), nullptr, &app);
    ASSERT_NE(level, nullptr);
    // Destroy only marks the object; it goes when the frame runs, so nothing may be disposed yet.
    world.Destroy(level->FindChild("Module"));
    EXPECT_TRUE(disposed.empty()) << "disposed before the object went";
    Frames(1);
    // The hero's context goes along with the module, but it binds only an int, so one entry is
    // expected.
    EXPECT_EQ(disposed, (std::vector<std::string>{"module"}));
    EXPECT_FALSE(app.IsDisposed());
    EXPECT_NE(app.TryResolve<std::string>("app"), nullptr);

    // A context that outlives the caller's container is left with a disposed
    // shell, and its own end is quiet.
    GameObject* second = Engine::Instantiate(*Template(kLevel), nullptr, &app);
    ASSERT_NE(second, nullptr);
    // Drops the entry left by the first level, so the next comparison counts only the second.
    disposed.clear();
    // Disposing the parent also disposes the containers below it, which is why the entry appears
    // while the second level still exists.
    app.Dispose();
    EXPECT_EQ(disposed, (std::vector<std::string>{"module"}));
    world.DestroyImmediate(second);
    EXPECT_EQ(disposed, (std::vector<std::string>{"module"}));
}

TEST_F(ContextFixture, AFileNamingAnUnknownInstallerOrAnAssetThatIsNoInstallerFailsNamingTheField) {
    Write("plain.json", R"({"config": "Test.PlainConfig"})");
    Open(kCatalogue);
    struct Case {
        const char* fields;
        const char* error;
    };
    // The first list mixes a registered name with an unknown one, so a single bad entry is enough
    // to refuse it. In the second, the asset loads properly and is refused only for what it is.
    const Case cases[] = {
        {R"({"installers": ["Test.HeroScopeInstaller", "Test.NoSuchInstaller"]})",
         "t.json: object 'Scope', component 'GameObjectContext', field 'installers': every name must be a registered "
         "installer"},
        {R"({"installerAssets": [{"path": "plain.json"}]})",
         "t.json: object 'Scope', component 'GameObjectContext', field 'installerAssets': every entry must be a "
         "configuration asset that is an installer"},
    };
    for (const auto& c : cases) {
        Engine::InstantiateOptions options;
        options.container = &app;
        auto result = Engine::TryInstantiate(
            *Template(std::string(R"({"name": "Scope", "components": [{"type": "GameObjectContext", "fields": )") +
                      c.fields + R"(}, {"type": "Test.Consumer"}]})"),
            options);
        EXPECT_FALSE(result) << c.fields;
        // Compares the whole list, so a second error caused by the first would fail the case.
        EXPECT_EQ(result.errors, (std::vector<std::string>{c.error})) << c.fields;
    }
}

TEST_F(ContextFixture, NamesSetInCodeThatAreUnknownAreLoggedAndTheRestInstalls) {
    Open();
    Engine::LogCapture capture;
    GameObject* holder = GameObject::Create("Holder");
    auto* context = holder->AddComponent<GameObjectContext>();
    // Assigning the fields directly skips the checks made when a template is read, so bad entries
    // are first noticed during Inject. There they are logged and skipped, and do not stop the
    // others.
    context->installers = {"Test.NoSuchInstaller", "Test.HeroScopeInstaller"};
    context->installerAssets = {std::make_shared<PlainConfig>(), nullptr};
    context->Inject(app);
    ASSERT_NE(context->GetContainer(), nullptr);
    EXPECT_EQ(*context->GetContainer()->Resolve<int>("lives"), 3);
    const auto errors = capture.Messages(Engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0], "GameObjectContext 'Holder': no installer is registered as 'Test.NoSuchInstaller'");
    // The text between the brackets is left open; only the parts on either side of it are checked.
    EXPECT_NE(errors[1].find("GameObjectContext 'Holder': installer asset 0 ("), std::string::npos) << errors[1];
    EXPECT_NE(errors[1].find(") is not an installer"), std::string::npos) << errors[1];
    EXPECT_EQ(errors[2], "GameObjectContext 'Holder': installer asset 1 is missing");
}

TEST_F(ContextFixture, InstallersAddedInCodeInstallBeforeTheNamedOnes) {
    Open();
    // This type is not registered, so no name can reach it; it has to be added as an instance
    // through Installers(), which is separate from the list of names in installers.
    struct Lives : Engine::DI::Installer {
        void InstallBindings(Container& container) override { container.Bind<int>().WithId("lives").FromValue(7); }
    };
    GameObject* holder = GameObject::Create("Holder");
    auto* context = holder->AddComponent<GameObjectContext>();
    context->Installers().push_back(std::make_shared<Lives>());
    context->installers = {"Test.HeroScopeInstaller", "Test.ModuleInstaller"};
    context->Inject(app);
    ASSERT_NE(context->GetContainer(), nullptr);
    std::vector<int> lives;
    for (auto& value : context->GetContainer()->ResolveAll<int>("lives")) lives.push_back(*value);
    // Both values share the id "lives", and ResolveAll returns them in the order they were bound,
    // so 7 before 3 shows who installed first.
    EXPECT_EQ(lives, (std::vector<int>{7, 3}));
    EXPECT_NE(context->GetContainer()->TryResolve<ModuleService>(), nullptr);
    // The bindings went into the context's own container, and the parent gained nothing.
    EXPECT_EQ(app.TryResolve<ModuleService>(), nullptr);
}

}  // namespace
