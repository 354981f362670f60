#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/core/Routine.h"
#include "engine/scene/Layers.h"
#include "tests/engine/scene/SceneFixture.h"

using Engine::GameObject;
using Engine::Ref;
using TestSupport::Recorder;
using TestSupport::SceneFixture;
using Log = std::vector<std::string>;

TEST_F(SceneFixture, ComponentLifeCycleRunsInOrder) {
    GameObject* go = GameObject::Create("a");
    go->AddComponent<Recorder>(&log, "a");
    EXPECT_EQ(log, (Log{"a.Awake", "a.OnEnable"}));
    Frames(1);
    EXPECT_EQ(log, (Log{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));

    log.clear();
    go->SetActive(false);
    Frames(1);
    go->SetActive(true);
    EXPECT_EQ(log, (Log{"a.OnDisable", "a.OnEnable"}));  // no updates while inactive, Start only once

    log.clear();
    world.Destroy(go);
    EXPECT_TRUE(log.empty());  // deferred to the end of the frame
    Frames(1);
    // No more updates once destruction is requested.
    EXPECT_EQ(log, (Log{"a.OnDisable", "a.OnDestroy"}));
}

TEST_F(SceneFixture, InactiveObjectsAwakeOnFirstActivation) {
    GameObject* parent = GameObject::Create("p");
    parent->SetActive(false);
    GameObject* child = GameObject::Create("c", parent);
    child->AddComponent<Recorder>(&log, "c");
    Frames(1);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_FALSE(child->ActiveInHierarchy());

    parent->SetActive(true);
    Frames(1);
    EXPECT_EQ(log, (Log{"c.Awake", "c.OnEnable", "c.Start", "c.Update", "c.LateUpdate"}));

    // A component disabled before it is first active never sees OnEnable.
    log.clear();
    GameObject* other = GameObject::Create("o");
    other->SetActive(false);
    auto* r = other->AddComponent<Recorder>(&log, "o");
    r->SetEnabled(false);
    other->SetActive(true);
    EXPECT_EQ(log, (Log{"o.Awake"}));
}

TEST_F(SceneFixture, DestroyedObjectsReadAsNullThroughEveryHandle) {
    GameObject* parent = GameObject::Create("p");
    GameObject* child = GameObject::Create("c", parent);
    auto* recorder = child->AddComponent<Recorder>(&log, "c");
    Ref<GameObject> parentRef(parent), childRef(child);
    Ref<Recorder> componentRef(recorder);
    Ref<Engine::Transform> transformRef(child->GetTransform());

    world.Destroy(parent);
    world.Destroy(parent);  // twice does nothing
    EXPECT_TRUE(parentRef && childRef && componentRef);  // until the end of the frame
    EXPECT_EQ(parent->GetComponentInChildren<Recorder>(), nullptr);  // but lookups skip it
    Frames(1);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(componentRef);
    EXPECT_FALSE(transformRef);
    EXPECT_TRUE(componentRef == nullptr);
    EXPECT_EQ(std::count(log.begin(), log.end(), "c.OnDestroy"), 1);
    EXPECT_EQ(scene->RootCount(), 0u);
}

TEST_F(SceneFixture, DestroyingAComponentKeepsItsObject) {
    GameObject* go = GameObject::Create("a");
    auto* r = go->AddComponent<Recorder>(&log, "a");
    Ref<Recorder> ref(r);
    world.Destroy(r);
    world.Destroy(go->GetTransform());  // refused: a Transform goes with its object only
    Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    EXPECT_NE(go->GetTransform(), nullptr);
    EXPECT_EQ(log.back(), "a.OnDestroy");
}

TEST_F(SceneFixture, ObjectsKeptAcrossLoadsSurviveUnload) {
    GameObject* kept = GameObject::Create("kept");
    GameObject* keptChild = GameObject::Create("child", kept);
    GameObject* dropped = GameObject::Create("dropped");
    dropped->AddComponent<Recorder>(&log, "d");
    world.DontDestroyOnLoad(keptChild);  // the whole hierarchy moves
    Ref<GameObject> keptRef(kept), droppedRef(dropped);

    world.UnloadScene(scene);
    EXPECT_TRUE(keptRef);
    EXPECT_FALSE(droppedRef);
    EXPECT_EQ(kept->GetScene(), world.KeptScene());
    EXPECT_EQ(keptChild->GetScene(), world.KeptScene());
    EXPECT_EQ(GameObject::Find("child"), keptChild);
    EXPECT_EQ(log, (Log{"d.Awake", "d.OnEnable", "d.OnDisable", "d.OnDestroy"}));
}

TEST_F(SceneFixture, ConstructionScopeDefersAwakeUntilTheTreeIsBuilt) {
    {
        Engine::World::ConstructionScope scope(world);
        GameObject* root = GameObject::Create("root");
        root->AddComponent<Recorder>(&log, "root");
        GameObject* child = GameObject::Create("child", root);
        child->AddComponent<Recorder>(&log, "child");
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(scope.Components().size(), 2u);
    }
    EXPECT_EQ(log, (Log{"root.Awake", "child.Awake", "root.OnEnable", "child.OnEnable"}));
}

TEST_F(SceneFixture, LookupsByNamePathAndType) {
    GameObject* root = GameObject::Create("Level");
    GameObject* platforms = GameObject::Create("Platforms", root);
    GameObject* start = GameObject::Create("Start", platforms);
    start->AddComponent<Recorder>(&log, "s");

    EXPECT_EQ(root->FindChild("Platforms/Start"), start);
    EXPECT_EQ(root->FindChild("Start"), nullptr);  // paths are relative, not a deep search
    EXPECT_EQ(root->FindDescendant("Start"), start);
    EXPECT_EQ(root->GetTransform()->Find("Platforms/Start"), start->GetTransform());
    EXPECT_EQ(start->Path(), "Level/Platforms/Start");
    EXPECT_NE(root->GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_EQ(start->GetComponentInParent<Engine::Transform>(), start->GetTransform());
    platforms->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_NE(root->GetComponentInChildren<Recorder>(true), nullptr);
    EXPECT_EQ(GameObject::Find("Start"), nullptr);  // inactive objects are not found

    EXPECT_EQ(Engine::Layers::NameToLayer("UI"), 5);
    EXPECT_EQ(Engine::Layers::NameToLayer("NoSuchLayer"), -1);
}

namespace {
// Runs a callback from OnDestroy: the hooks games use to spawn effects or tear
// down neighbours while a scene goes away.
struct OnDestroyDoes : Engine::Component {
    std::function<void()> fn;
    explicit OnDestroyDoes(std::function<void()> f) : fn(std::move(f)) {}
    void OnDestroy() override { fn(); }
};
}  // namespace

TEST_F(SceneFixture, UnloadingASceneSurvivesWhatItsDestroyHooksDo) {
    // A root whose OnDestroy destroys the next root at once, and one that
    // spawns an updating object into the (still active) scene being unloaded.
    GameObject* second = nullptr;
    GameObject* first = GameObject::Create("first");
    first->AddComponent<OnDestroyDoes>([&] { world.DestroyImmediate(second); });
    second = GameObject::Create("second");
    second->AddComponent<Recorder>(&log, "second");
    GameObject* spawner = GameObject::Create("spawner");
    spawner->AddComponent<OnDestroyDoes>([&] { GameObject::Create("effect")->AddComponent<Recorder>(&log, "effect"); });

    world.UnloadScene(scene);
    EXPECT_EQ(std::count(log.begin(), log.end(), "second.OnDestroy"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "effect.OnDestroy"), 1);  // went with its scene

    // The next scene's frames must not reach anything freed with the old one.
    log.clear();
    world.SetActiveScene(world.CreateScene("Next", 1));
    GameObject::Create("next")->AddComponent<Recorder>(&log, "next");
    Frames(1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "next.Update"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "effect.Update"), 0);
}

namespace {

// Adds a sibling to its own object's parent the first time it is enabled.
struct SiblingSpawner : Engine::Component {
    void OnEnable() override {
        if (spawned) return;
        spawned = true;
        for (int i = 0; i < 16; ++i) GameObject::Create("spawned", GetGameObject()->Parent());
    }
    bool spawned = false;
};

}  // namespace

TEST_F(SceneFixture, HooksThatAddChildrenDuringActivationAreSafe) {
    GameObject* parent = GameObject::Create("parent");
    parent->SetActive(false);
    GameObject* child = GameObject::Create("child", parent);
    child->AddComponent<SiblingSpawner>();
    GameObject::Create("later sibling", parent);
    parent->SetActive(true);  // the first child's OnEnable grows the list being walked
    EXPECT_EQ(parent->Children().size(), 18u);
    for (const auto& c : parent->Children()) EXPECT_TRUE(c->ActiveInHierarchy());

    // An object that has left every list has no siblings to move among.
    GameObject* orphan = GameObject::Create("orphan");
    orphan->SetSiblingIndex(3);
    EXPECT_EQ(orphan->SiblingIndex(), scene->RootCount() - 1);
}

namespace {

// Counts frames in a routine it owns.
struct Ticker : Engine::Component {
    int* ticks = nullptr;
    explicit Ticker(int* t) : ticks(t) {}
    void Start() override {
        Engine::Routines().Start(this, [this]() -> Engine::Routine {
            for (;;) {
                ++*ticks;
                co_await Engine::WaitFrame();
            }
        });
    }
};

}  // namespace

TEST_F(SceneFixture, RoutinesStopWithTheComponentThatStartedThem) {
    int objectTicks = 0, componentTicks = 0;
    GameObject* a = GameObject::Create("a");
    a->AddComponent<Ticker>(&objectTicks);
    GameObject* b = GameObject::Create("b");
    auto* ticker = b->AddComponent<Ticker>(&componentTicks);
    Frames(3);
    ASSERT_GT(objectTicks, 0);
    ASSERT_GT(componentTicks, 0);

    world.Destroy(a);       // with its object
    world.Destroy(ticker);  // on its own
    Frames(1);
    const int objectAfter = objectTicks, componentAfter = componentTicks;
    Frames(3);  // a routine left running would write through a freed component
    EXPECT_EQ(objectTicks, objectAfter);
    EXPECT_EQ(componentTicks, componentAfter);
}
