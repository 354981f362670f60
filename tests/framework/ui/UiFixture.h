/*
 * Gives the UI manager tests a complete small engine in which panels are built by code instead of
 * read from asset files. A test adds a recipe under an id; when the manager asks for that id, the
 * fake provider finishes the load through the loop's queue, on demand, or with an error, and the
 * resulting prefab builds the panel from the recipe. Test panels note the calls they receive and
 * count live instances, so tests can see updates, leaks and repeated creation. The manager needs a
 * built container before its Setup, and nothing moves on until the loop is stepped.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "framework/ui/PanelSignals.h"
#include "framework/ui/UIManager.h"
#include "framework/ui/UIPanelAnimatorTarget.h"
#include "tests/support/TempDir.h"
#include "tests/support/FrameSteps.h"

namespace UiTest {

// A panel that counts its live instances and records its calls.
struct TestPanel : Movra::UI::UIPanel {
    // Shared by all tests in the process and not reset by the fixture, so a panel that outlives
    // one test shows up in the count of the next.
    static inline int alive = 0;
    std::vector<std::string> calls;
    TestPanel() { ++alive; }
    ~TestPanel() override { --alive; }
    // The call is noted before the base class runs, and the data still goes to the base, where
    // tests read it back through BaseData.
    void Initialize(Movra::UI::PanelDataPtr data) override {
        calls.push_back("Initialize");
        UIPanel::Initialize(std::move(data));
    }
    void UpdatePanel(Movra::UI::PanelDataPtr data) override {
        calls.push_back("UpdatePanel");
        UIPanel::UpdatePanel(std::move(data));
    }
};

struct Note : Movra::UI::UIPanelData {
    explicit Note(std::string t) : text(std::move(t)) {}
    std::string text;
};

inline std::shared_ptr<const Engine::AnimatorController> PanelController() {
    // The file is read once per process and the controller is shared by the animators. The check
    // below runs on each call, so a failed load is reported in every test that asks for it.
    static auto loaded =
        Engine::LoadAnimatorController((TestSupport::SourceDir() / "assets/controllers/ui_panel.json").string());
    EXPECT_TRUE(loaded.Ok()) << loaded.error;
    return loaded.controller;
}

// Panel assets built in code; loads complete in the next frame's main-thread
// phase, or when the test says so (manual ids), or fail.
class FakePanelAssets final : public Movra::UI::IPanelAssetProvider {
public:
    using Build = std::function<Movra::UI::UIPanel*(Engine::GameObject* root)>;
    struct Recipe {
        int order = 1;
        // Must be set for a recipe that gets instantiated, since calling an empty function throws.
        // A failing recipe can leave it out, because no prefab is made from it.
        Build build;
        bool fail = false;
        bool manual = false;
    };
    explicit FakePanelAssets(Engine::FrameLoop& loop) : m_loop(loop) {}

    void Add(const std::string& id, Recipe recipe) { m_recipes[id] = std::move(recipe); }

    std::shared_ptr<Movra::UI::PanelLoad> LoadPanel(const std::string& id) override {
        // Counts requests, including those that fail, so a test can tell a reused load from a
        // second one.
        ++loads[id];
        auto load = std::make_shared<Movra::UI::PanelLoad>();
        auto it = m_recipes.find(id);
        if (it == m_recipes.end() || it->second.fail) {
            // An unknown id and a failing recipe end the same way, and failure wins over `manual`.
            // Finishing through the queue means the caller gets the load before its result; the
            // lambda's copy keeps the load alive until then.
            m_loop.Queue().Post([load, id] { load->Finish(nullptr, "no asset with id " + id); });
        } else if (it->second.manual) {
            m_pending[id].push_back(load);
        } else {
            // The prefab copies the recipe, so a later Add under the same id does not change a
            // load already under way.
            auto prefab = std::make_shared<Prefab>(it->second);
            m_loop.Queue().Post([load, prefab] { load->Finish(prefab); });
        }
        return load;
    }
    void CompletePending(const std::string& id) {
        // Finishes the loads within this call, not through the queue, using the recipe as it is
        // now. An id with nothing pending is a no-op.
        for (auto& load : m_pending[id]) load->Finish(std::make_shared<Prefab>(m_recipes[id]));
        m_pending[id].clear();
    }
    std::map<std::string, int> loads;

private:
    struct Prefab final : Movra::UI::IPanelPrefab {
        explicit Prefab(Recipe s) : recipe(std::move(s)) {}
        Recipe recipe;
        int GetPanelOrder() const override { return recipe.order; }
        Movra::UI::UIPanel* Instantiate(Engine::GameObject* parent, Engine::DI::Container& container,
                                        std::string&) override {
            // Like a template: fields set and injection done before any Awake.
            Engine::World::ConstructionScope scope(*Engine::World::Current());
            Engine::GameObject* root = Engine::UI::CreateUIObject("Panel", parent);
            Movra::UI::UIPanel* panel = recipe.build(root);
            panel->m_layerOrder = recipe.order;
            // Goes through the whole tree, so components on child parts are injected as well as
            // the panel on the root.
            for (auto* c : root->GetComponentsInChildren<Engine::Component>(true)) c->Inject(container);
            return panel;
        }
    };
    Engine::FrameLoop& m_loop;
    std::map<std::string, Recipe> m_recipes;
    std::map<std::string, std::vector<std::shared_ptr<Movra::UI::PanelLoad>>> m_pending;
};

// An animated part under `root`: the shipped panel controller on a child.
inline Movra::UI::UIPanelAnimator AddAnimatedPart(Engine::GameObject* root, float showSpeed = 1.0f,
                                                  float hideSpeed = 1.0f) {
    // The caller has to push the returned entry into the panel's m_animators, as
    // AddSlowHidingPanel does; the part is not linked to a panel here.
    Engine::GameObject* part = Engine::UI::CreateUIObject("Part", root);
    part->AddComponent<Movra::UI::UIPanelAnimatorTarget>();
    auto* animator = part->AddComponent<Engine::Animator>();
    animator->SetController(PanelController());
    Movra::UI::UIPanelAnimator entry;
    entry.m_animator = animator;
    entry.m_showConfig.m_speed = showSpeed;
    entry.m_hideConfig.m_speed = hideSpeed;
    return entry;
}

// A frame loop on a 60 fps simulated clock, a world, the root container with
// the panel signals, and a panel manager over fake panel assets.
struct UiFixture : ::testing::Test, TestSupport::FrameSteps {
    // Declared first and so destroyed last, because the world and the fake assets hold on to the
    // loop.
    Engine::FrameLoop loop{std::make_unique<Engine::SimulatedClock>(60.0)};
    Engine::World world{loop};
    Engine::Scene* scene = world.CreateScene("Test", 0);
    Engine::DI::Container container{"App"};
    std::shared_ptr<FakePanelAssets> assets = std::make_shared<FakePanelAssets>(loop);
    // Owned by its game object, not by the fixture; a test that destroys that object should clear
    // this pointer.
    Movra::UI::UIManager* manager = nullptr;

    UiFixture() {
        Engine::Time::Reset();
        Movra::UI::UIPanelAnimatorTarget::RegisterProperties();
        // Subscribers are optional because most tests show and hide panels with nobody listening
        // to these signals.
        container.DeclareSignal<Movra::UI::ShowPanelSignal>(Engine::DI::SignalSubscribers::Optional);
        container.DeclareSignal<Movra::UI::HidePanelSignal>(Engine::DI::SignalSubscribers::Optional);
        container.DeclareSignal<Movra::UI::StartHidePanelSignal>(Engine::DI::SignalSubscribers::Optional);
        Engine::GameObject* root = Engine::GameObject::Create("UIManager");
        manager = root->AddComponent<Movra::UI::UIManager>();
        // The manager exists before the container is built and is bound as a ready instance. Setup
        // comes last because it takes the built container.
        container.Bind<Movra::UI::UIManager>().FromInstance(*manager);
        container.Build(&loop);
        manager->Setup(container, assets);
    }

    // A plain test panel (no animators) under id.
    void AddPanel(const std::string& id, int order = 1, bool manual = false) {
        FakePanelAssets::Recipe recipe;
        recipe.order = order;
        recipe.manual = manual;
        recipe.build = [](Engine::GameObject* root) { return root->AddComponent<TestPanel>(); };
        assets->Add(id, std::move(recipe));
    }

    // A panel whose hide animation runs at a quarter speed, so a test can act mid-hide.
    void AddSlowHidingPanel(const std::string& id) {
        FakePanelAssets::Recipe recipe;
        recipe.build = [](Engine::GameObject* root) {
            auto* panel = root->AddComponent<TestPanel>();
            panel->m_animators.push_back(AddAnimatedPart(root, 1.0f, /*hideSpeed=*/0.25f));
            return panel;
        };
        assets->Add(id, std::move(recipe));
    }

    // Null when no panel is registered under the id, which includes one that is still loading.
    Movra::UI::UIPanel* Registered(const std::string& id) { return manager->TryGetPanel(id); }
};

}  // namespace UiTest
