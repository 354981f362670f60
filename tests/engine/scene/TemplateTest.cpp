/*
 * Checks how JSON templates become live object trees: hook order, field reading, reference
 * resolving, nested placements with overrides, and the undoing of a failed build. The tests
 * instantiate a template string in the fixture's scene, then look at the resulting objects, the
 * returned or logged errors and a shared hook log. Probe fills that log: its hooks write
 * "object.hook" entries through g_log, which TemplateFixture points at its own log for the length
 * of a test. A template that places another one needs the catalogue given to Open and the file
 * written with Write before it is instantiated.
 */
#include <gtest/gtest.h>

#include "engine/di/Container.h"
#include "engine/scene/Layers.h"
#include "tests/engine/scene/AssetFixture.h"

using Engine::AssetRef;
using Engine::Color;
using Engine::GameObject;
using Engine::Ref;
using Engine::TemplateAsset;
using Engine::Vector3;
using TestSupport::AssetFixture;
using Log = std::vector<std::string>;

namespace {

enum class Mode { Idle = 0, Spin = 1, Jump = 2 };
// Templates may give the mode by one of these names or by number: "Jump" and 1 (Spin) are both
// read below. The error for a bad name lists the names in this order, so reordering them changes
// an expected message.
RAGFLIP_ENUM(Mode, {"Idle", Mode::Idle}, {"Spin", Mode::Spin}, {"Jump", Mode::Jump});

// Set only while a TemplateFixture is alive. Say checks it for null, so a Probe hook that runs
// outside that time writes nothing.
Log* g_log = nullptr;

// Carries one member for each kind of value a template field can hold, each with a default that
// differs from what the tests write, so a field that was skipped shows up. The member injectedWith
// is not registered as a field; only Inject sets it.
struct Probe : Engine::Component {
    int count = 3;
    float speed = 1.0f;
    bool flag = false;
    std::string label = "default";
    Vector3 offset{0.0f};
    Color tint;
    Mode mode = Mode::Idle;
    std::vector<int> steps;
    Ref<GameObject> target;
    Ref<Probe> buddy;
    Ref<Engine::Transform> anchor;
    AssetRef<TemplateAsset> prefab;
    Engine::DI::Container* injectedWith = nullptr;

    std::string TypeName() const override { return "Test.Probe"; }
    void Say(const std::string& what) {
        if (g_log) g_log->push_back(GetGameObject()->Name() + "." + what);
    }
    // Keeps the container's address so a test can tell which container was handed over. Say reads
    // the owning object's name, so the component must already be attached when this runs.
    void Inject(Engine::DI::Container& container) override {
        injectedWith = &container;
        Say("Inject");
    }
    // Puts the label and the target's name into the log entry, which makes the entry itself proof
    // of the order: "Awake(root,target=B)" can only appear if the field was read and the reference
    // resolved beforehand.
    void Awake() override {
        // Fields and references are in place before the first hook.
        Say("Awake(" + label + (target ? ",target=" + target->Name() : std::string()) + ")");
    }
    void OnEnable() override { Say("OnEnable"); }
    void Start() override { Say("Start"); }
};

// The strings are the keys accepted under "fields" in a template; any other key, such as "sped",
// is reported as an unknown field. The type name must match the "type" value in the JSON.
RAGFLIP_COMPONENT(Probe, "Test.Probe")
    .Field("count", &Probe::count)
    .Field("speed", &Probe::speed)
    .Field("flag", &Probe::flag)
    .Field("label", &Probe::label)
    .Field("offset", &Probe::offset)
    .Field("tint", &Probe::tint)
    .Field("mode", &Probe::mode)
    .Field("steps", &Probe::steps)
    .Field("target", &Probe::target)
    .Field("buddy", &Probe::buddy)
    .Field("anchor", &Probe::anchor)
    .Field("prefab", &Probe::prefab);

// A registered type without fields, used where a reference or an override has to meet a component
// that exists but is of the wrong type.
struct Other : Engine::Component {
    std::string TypeName() const override { return "Test.Other"; }
};
RAGFLIP_COMPONENT(Other, "Test.Other");

// The log belongs to the base fixture, so it exists before this constructor takes its address, and
// the destructor clears the pointer before the base destroys the log.
struct TemplateFixture : AssetFixture {
    TemplateFixture() { g_log = &log; }
    ~TemplateFixture() override { g_log = nullptr; }
};

}  // namespace

// The build runs in whole-tree phases: every Inject, then every Awake, then every OnEnable. Within
// a phase the walk is depth first with parents before children, so A1 comes before B.
TEST_F(TemplateFixture, InjectsEverythingBeforeAnyAwakeThenAwakesInTreeOrder) {
    Open();
    // Level refers to "b", which is declared later in the tree, so references can only be resolved
    // once all the objects exist.
    auto t = Template(R"({
      "name": "Level", "components": [{"type": "Test.Probe", "fields": {"label": "root", "target": {"object": "b"}}}],
      "children": [
        {"name": "A", "components": [{"type": "Test.Probe", "fields": {"label": "a"}}],
         "children": [{"name": "A1", "components": [{"type": "Test.Probe", "fields": {"label": "a1"}}]}]},
        {"name": "B", "id": "b", "components": [{"type": "Test.Probe", "fields": {"label": "b"}}]}
      ]})");
    Engine::DI::Container container;
    GameObject* root = Engine::Instantiate(*t, nullptr, &container);
    ASSERT_NE(root, nullptr);
    // Start is absent from the expected log because no frame has run yet.
    EXPECT_EQ(log, (Log{"Level.Inject", "A.Inject", "A1.Inject", "B.Inject", "Level.Awake(root,target=B)",
                        "A.Awake(a)", "A1.Awake(a1)", "B.Awake(b)", "Level.OnEnable", "A.OnEnable", "A1.OnEnable",
                        "B.OnEnable"}));
    EXPECT_EQ(root->GetComponent<Probe>()->injectedWith, &container);
    EXPECT_EQ(root->GetScene(), scene);

    // Without a container nothing is injected, and the hooks still run.
    log.clear();
    GameObject* second = Engine::Instantiate(*t, root);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Parent(), root);
    // With injection the first entry would have been "Level.Inject", so looking at the front is
    // enough to show that the phase was skipped.
    EXPECT_EQ(log.front(), "Level.Awake(root,target=B)");
}

TEST_F(TemplateFixture, ReadsEveryFieldKindAndResolvesReferences) {
    // The catalogue ties an id and an address to a file. The main template names this file by path
    // when placing it, and by id in the prefab field.
    Open(R"({"assets": [{"id": "0123456789abcdef0123456789abcdef", "address": "Part", "kind": "template",
                          "path": "templates/part.json"}]})");
    Write("templates/part.json", R"({"name": "Part", "id": "self", "components": [
        {"type": "Test.Probe", "id": "p", "fields": {"target": {"object": "self"}, "label": "inner"}}]})");
    // The name must be known before instantiation, because an unknown layer name is an error.
    // "Hero" then reads back as layer 8.
    Engine::Layers::SetName(8, "Hero");
    // References are written in four ways here: by object id, by path from the root, by component
    // id, and by asset id. Several point forward to objects declared further down.
    auto t = Template(R"({
      "name": "Root", "id": "root", "layer": "Hero", "tag": "Player", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
      "components": [{"type": "Test.Probe", "id": "main", "fields": {
          "count": 7, "speed": 2.5, "flag": true, "label": "hi", "offset": [1, 0, -1], "tint": "#ff000080",
          "mode": "Jump", "steps": [1, 2, 3], "target": {"path": "Child/Leaf"}, "buddy": {"component": "leafProbe"},
          "anchor": {"object": "child"}, "prefab": "0123456789abcdef0123456789abcdef"}}],
      "children": [
        {"name": "Child", "id": "child", "active": false,
         "children": [{"name": "Leaf", "components": [{"type": "Test.Probe", "id": "leafProbe", "enabled": false,
                                                        "fields": {"mode": 1, "buddy": {"object": "root"}}}]}]},
        {"template": {"path": "templates/part.json"}, "name": "PartCopy", "position": [0, 5, 0]}
      ]})");
    // TryInstantiate hands the errors back in its result instead of a bare null pointer, so a
    // failure here can print its cause.
    Engine::InstantiateResult result = Engine::TryInstantiate(*t);
    ASSERT_TRUE(result) << (result.errors.empty() ? "" : result.errors.front());
    GameObject* root = result.Root();
    auto* p = root->GetComponent<Probe>();
    EXPECT_EQ(p->count, 7);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->label, "hi");
    EXPECT_EQ(p->offset, Vector3(1, 0, -1));
    // The last two hex digits are alpha: 80 is 128, so the value is 128/255, about 0.502. The red
    // pair ff gives exactly 1.
    EXPECT_NEAR(p->tint.a, 128.0f / 255.0f, 1e-6);
    EXPECT_EQ(p->tint.r, 1.0f);
    EXPECT_EQ(p->mode, Mode::Jump);
    EXPECT_EQ(p->steps, (std::vector<int>{1, 2, 3}));
    GameObject* leaf = root->FindChild("Child/Leaf");
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(p->target.Get(), leaf);
    EXPECT_EQ(p->buddy.Get(), leaf->GetComponent<Probe>());
    // The template names only the object "child"; the field's type, a Ref to Transform, decides
    // which of its components is stored.
    EXPECT_EQ(p->anchor.Get(), root->FindChild("Child")->GetTransform());
    // A bare string in an asset field is taken as an id. The check looks at the key alone, not at
    // a loaded asset.
    EXPECT_EQ(p->prefab.key.by, Engine::AssetKey::By::Id);
    // A component reference through an object picks that object's component of the field's type.
    EXPECT_EQ(leaf->GetComponent<Probe>()->buddy.Get(), p);
    // The leaf gives its mode as the number 1, which is Spin, where the root used a name.
    EXPECT_EQ(leaf->GetComponent<Probe>()->mode, Mode::Spin);
    EXPECT_FALSE(leaf->GetComponent<Probe>()->Enabled());
    EXPECT_FALSE(root->FindChild("Child")->ActiveSelf());

    EXPECT_EQ(root->Layer(), 8);
    EXPECT_EQ(root->Tag(), "Player");
    EXPECT_EQ(root->GetTransform()->LocalPosition(), Vector3(1, 2, 3));
    EXPECT_NEAR(root->GetTransform()->LocalEulerAngles().y, 90.0f, 1e-3);
    EXPECT_EQ(root->GetTransform()->LocalScale(), Vector3(2, 2, 2));

    // The nested template keeps its own ids and takes the instance's overrides.
    GameObject* part = root->FindChild("PartCopy");
    // The file calls its object "Part", so finding it as "PartCopy" shows that the placement's
    // name won.
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetComponent<Probe>()->target.Get(), part);
    EXPECT_EQ(part->GetComponent<Probe>()->label, "inner");
    EXPECT_EQ(part->GetTransform()->LocalPosition(), Vector3(0, 5, 0));

    // Only the awake, active components saw hooks: the inactive Child's leaf did not.
    EXPECT_EQ(std::count(log.begin(), log.end(), "Leaf.OnEnable"), 0);
}

// Each broken template fails whole, leaves nothing in the scene, runs no hook,
// and says where the problem is.
TEST_F(TemplateFixture, BrokenTemplatesFailCleanlyNamingFileObjectAndField) {
    Open(R"({"assets": [{"id": "0123456789abcdef0123456789abcdef", "address": "Loop", "kind": "template",
                          "path": "loop.json"}]})");
    // Loop places itself through its own address, so expanding it would never end. The last case
    // below relies on this file.
    Write("loop.json", R"({"name": "Loop", "children": [{"template": "Loop"}]})");
    // The message is a fragment to search for, not the whole text. Some cases spell out file,
    // object and field, while others give only the part that matters to them.
    struct Case {
        const char* what;
        const char* json;
        const char* message;
    };
    // A valid Probe for the wrapper object. If any hook ran before the broken child was noticed,
    // this component would leave an entry in the log.
    const std::string ok = R"({"type": "Test.Probe", "fields": {"label": "fine"}})";
    // List positions in messages count from zero: in [1, "x"] the bad element is the second one,
    // reported as steps[1].
    const Case cases[] = {
        {"unknown type", R"({"name": "R", "children": [{"name": "C", "components": [{"type": "Nope"}]}]})",
         "bad.json: object 'R/C': unknown component type 'Nope'"},
        {"unknown field", R"({"name": "R", "components": [{"type": "Test.Probe", "fields": {"sped": 1}}]})",
         "bad.json: object 'R', component 'Test.Probe', field 'sped': unknown field for Test.Probe"},
        {"wrong type", R"({"name": "R", "components": [{"type": "Test.Probe", "fields": {"count": "three"}}]})",
         "bad.json: object 'R', component 'Test.Probe', field 'count': expected an integer, got a string"},
        {"fraction for an integer", R"({"name": "R", "components": [{"type": "Test.Probe", "fields": {"count": 1.5}}]})",
         "field 'count': expected an integer, got a number"},
        {"bad list element", R"({"name": "R", "components": [{"type": "Test.Probe", "fields": {"steps": [1, "x"]}}]})",
         "field 'steps[1]': expected an integer, got a string"},
        {"dangling object", R"({"name": "R", "components": [{"type": "Test.Probe", "fields": {"target": {"object": "ghost"}}}]})",
         "field 'target': dangling reference: no object with id 'ghost' in this template"},
        {"dangling path", R"({"name": "R", "components": [{"type": "Test.Probe", "fields": {"target": {"path": "A/B"}}}]})",
         "field 'target': dangling reference: no object at path 'A/B' in this template"},
        {"dangling component", R"({"name": "R", "components": [{"type": "Test.Probe", "fields": {"buddy": {"component": "x"}}}]})",
         "field 'buddy': dangling reference: no component with id 'x' in this template"},
        {"component of another type",
         R"({"name": "R", "components": [{"type": "Test.Other", "id": "o"}, {"type": "Test.Probe", "fields": {"buddy": {"component": "o"}}}]})",
         "field 'buddy': the referenced component is a Test.Other, not of the field's type"},
        {"object without that component",
         R"({"name": "R", "children": [{"name": "E", "id": "e"}], "components": [{"type": "Test.Probe", "fields": {"buddy": {"object": "e"}}}]})",
         "field 'buddy': object 'E' has no component of the field's type"},
        {"bad enum name", R"({"name": "R", "components": [{"type": "Test.Probe", "fields": {"mode": "Fly"}}]})",
         "field 'mode': 'Fly' is not one of Idle, Spin, Jump"},
        {"dangling asset", R"({"name": "R", "components": [{"type": "Test.Probe", "fields": {"prefab": "ffffffffffffffffffffffffffffffff"}}]})",
         "field 'prefab': dangling asset reference: no asset with id 'ffffffffffffffffffffffffffffffff' in the catalogue"},
        {"asset path leaving the folder", R"({"name": "R", "components": [{"type": "Test.Probe", "fields": {"prefab": {"path": "../secret.json"}}}]})",
         "field 'prefab': the path '../secret.json' leaves the assets folder"},
        {"unknown layer", R"({"name": "R", "layer": "Nowhere"})", "bad.json: object 'R', field 'layer': unknown layer 'Nowhere'"},
        {"duplicate id", R"({"name": "R", "children": [{"name": "A", "id": "x"}, {"name": "B", "id": "x"}]})",
         "bad.json: object 'R/B': duplicate id 'x'"},
        {"unknown node key", R"({"name": "R", "colour": 1})", "bad.json: object 'R': unknown key 'colour'"},
        {"bad pose", R"({"name": "R", "position": [1, 2]})", "field 'position': expected a list of 3 numbers, got a list"},
        {"template including itself", R"({"name": "R", "children": [{"template": "Loop"}]})", "template 'loop.json' includes itself"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        const size_t rootsBefore = scene->RootCount();
        // Builds a Wrapper object holding the valid Probe, with the case's JSON as its only child.
        // The second argument is the file name that the messages begin with.
        auto t = Template(std::string(R"({"name": "Wrapper", "components": [)") + ok + "], \"children\": [" + c.json + "]}",
                          "bad.json");
        // The wrapper is fine; the broken child takes the whole instantiation down.
        Engine::LogCapture capture;
        // This call returns null on failure and reports the reasons through the error log, so the
        // capture has to be in place before it.
        GameObject* root = Engine::Instantiate(*t);
        EXPECT_EQ(root, nullptr);
        EXPECT_EQ(scene->RootCount(), rootsBefore);
        EXPECT_TRUE(log.empty());
        auto errors = capture.Messages(Engine::LogLevel::Error);
        ASSERT_FALSE(errors.empty());
        std::string expected = c.message;
        // Paths in messages are relative to the template root ("Wrapper/...").
        std::string joined;
        for (const auto& e : errors) joined += e + "\n";
        std::string withWrapper = expected;
        // The text "object '" is 8 characters long, so the insertion lands just after the quote:
        // 'R/C' becomes 'Wrapper/R/C'.
        if (auto at = withWrapper.find("object '"); at != std::string::npos) withWrapper.insert(at + 8, "Wrapper/");
        // Either form passes. In "object 'E' has no component" the quoted text is a bare name and
        // not a path, so the inserted prefix would be wrong there and the unchanged message has to
        // match.
        EXPECT_TRUE(joined.find(withWrapper) != std::string::npos || joined.find(expected) != std::string::npos)
            << "expected: " << withWrapper << "\n got: " << joined;
    }
    // Anything left behind by a failed case could still get its Start in a later frame, so one
    // frame runs before the log is checked again.
    Frames(1);
    EXPECT_TRUE(log.empty());
}

TEST_F(TemplateFixture, InjectionFailureUndoesTheWholeTree) {
    Open();
    // Does not override TypeName, which is why the expected error calls it 'Component' although it
    // is registered as "Test.Throws".
    struct Throws : Engine::Component {
        void Inject(Engine::DI::Container&) override { throw std::runtime_error("no binding for IAds"); }
    };
    Engine::ComponentRegistry::Register({"Test.Throws", [] { return std::unique_ptr<Engine::Component>(new Throws); },
                                         nullptr});
    // The parent's Probe is injected before the child throws, so the failure comes when part of
    // the tree has already been injected.
    auto t = Template(R"({"name": "R", "components": [{"type": "Test.Probe"}],
                          "children": [{"name": "C", "components": [{"type": "Test.Throws"}]}]})");
    Engine::DI::Container container;
    Engine::InstantiateOptions options;
    options.container = &container;
    auto result = Engine::TryInstantiate(*t, options);
    EXPECT_FALSE(result);
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_NE(result.errors[0].find("object 'R/C', component 'Component': injection failed: no binding for IAds"),
              std::string::npos)
        << result.errors[0];
    // R went through its own injection without error, yet it must go too: a failure anywhere
    // removes the whole tree.
    EXPECT_EQ(scene->RootCount(), 0u);
    EXPECT_EQ(log, (Log{"R.Inject"}));  // no Awake ran
}

// A placed template takes field overrides and extra children by object path;
// the extras are the placing file's (its ids, its references).
TEST_F(TemplateFixture, PlacementOverridesFieldsAndAddsChildrenByPath) {
    Open(R"({"assets": [{"id": "0123456789abcdef0123456789abcdef", "address": "Rig", "kind": "template",
                          "path": "rig.json"}]})");
    Write("rig.json", R"({"name": "Rig", "components": [{"type": "Test.Probe", "fields": {"label": "rig", "count": 1}}],
        "children": [{"name": "Body", "children": [{"name": "Head", "components": [
            {"type": "Test.Probe", "fields": {"label": "head", "offset": [1, 2, 3], "steps": [1]}}]}]}]})");
    // Overrides are keyed by object path, then component type, then field. Paths are relative to
    // the placed template's root, and the empty path is that root itself, here renamed "Hero".
    auto t = Template(R"({"name": "Skin", "id": "skin", "children": [
        {"template": "Rig", "name": "Hero",
         "overrides": {"": {"Test.Probe": {"count": 5}},
                       "Body/Head": {"Test.Probe": {"label": "helmeted", "steps": [4, 5]}}},
         "children": {"Body/Head": [{"name": "Helmet", "components": [
                          {"type": "Test.Probe", "fields": {"label": "helmet", "target": {"object": "skin"}}}]}],
                      "": [{"name": "Extra"}]}}]})");
    Engine::InstantiateResult result = Engine::TryInstantiate(*t);
    ASSERT_TRUE(result) << (result.errors.empty() ? "" : result.errors.front());
    GameObject* hero = result.Root()->FindChild("Hero");
    ASSERT_NE(hero, nullptr);
    auto* rig = hero->GetComponent<Probe>();
    EXPECT_EQ(rig->count, 5);
    EXPECT_EQ(rig->label, "rig");  // fields not overridden keep the template's values
    auto* head = hero->FindChild("Body/Head")->GetComponent<Probe>();
    EXPECT_EQ(head->label, "helmeted");
    EXPECT_EQ(head->offset, Vector3(1, 2, 3));
    // An overridden list replaces the template's list: [1] becomes [4, 5], not [1, 4, 5].
    EXPECT_EQ(head->steps, (std::vector<int>{4, 5}));
    GameObject* helmet = hero->FindChild("Body/Head/Helmet");
    ASSERT_NE(helmet, nullptr);
    // The id "skin" exists only in the placing template, yet it resolves from an object that hangs
    // deep inside the rig.
    EXPECT_EQ(helmet->GetComponent<Probe>()->target.Get(), result.Root());
    EXPECT_NE(hero->FindChild("Extra"), nullptr);

    // A second placement of the same template is untouched by the first's overrides.
    auto plain = Template(R"({"name": "Plain", "children": [{"template": "Rig"}]})");
    Engine::InstantiateResult second = Engine::TryInstantiate(*plain);
    ASSERT_TRUE(second);
    // This placement gives no name, so the object keeps the template's own name, "Rig". The label
    // "head" shows that "helmeted" never reached the shared template.
    EXPECT_EQ(second.Root()->FindChild("Rig/Body/Head")->GetComponent<Probe>()->label, "head");
}

TEST_F(TemplateFixture, PlacementOverridesAndChildrenNamingNothingFail) {
    Open(R"({"assets": [{"id": "0123456789abcdef0123456789abcdef", "address": "Rig", "kind": "template",
                          "path": "rig.json"}]})");
    Write("rig.json", R"({"name": "Rig", "children": [{"name": "Body", "components": [{"type": "Test.Probe"}]}]})");
    // Each placement is a piece of JSON spliced in after the "template" key. An override for an
    // absent component fails even with no fields in it, and a placement's children must be keyed
    // by path, unlike the plain list an ordinary object takes.
    const struct {
        const char* placement;
        const char* message;
    } cases[] = {
        {R"("overrides": {"Arm": {"Test.Probe": {"count": 2}}})", "overrides: 'Arm': no object at that path in the placed template"},
        {R"("overrides": {"Body": {"Test.Other": {}}})", "overrides: 'Body', 'Test.Other': no such component on that object"},
        {R"("overrides": {"Body": {"Test.Probe": {"nope": 1}}})", "field 'nope': unknown field for Test.Probe"},
        {R"("overrides": {"Body": {"Test.Probe": 3}})", "overrides: 'Body', 'Test.Probe': the fields must be an object"},
        {R"("children": {"Leg": [{"name": "Boot"}]})", "children: 'Leg': no object at that path in the placed template"},
        {R"("children": [{"name": "Boot"}])", "children: expected an object keyed by the parent's object path"},
        {R"("components": [])", "unknown key 'components'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.placement);
        const size_t roots = scene->RootCount();
        auto t = Template(std::string(R"({"name": "Skin", "children": [{"template": "Rig", )") + c.placement + "}]}", "skin.json");
        Engine::InstantiateResult result = Engine::TryInstantiate(*t);
        EXPECT_FALSE(result);
        EXPECT_EQ(scene->RootCount(), roots);
        std::string joined;
        // The errors are joined so that the expected text may be in any of them.
        for (const auto& e : result.errors) joined += e + "\n";
        EXPECT_NE(joined.find(c.message), std::string::npos) << joined;
    }
}
