// The hierarchy stamp moves on every structural change at or below an object,
// and only then.
#include <gtest/gtest.h>

#include <functional>

#include "tests/engine/scene/SceneFixture.h"

using Engine::GameObject;

namespace {

// root / middle / leaf, plus a component on the leaf and a second root.
struct Tree : TestSupport::SceneFixture {
    // These initialisers run in the order written, and each parent must exist before its child.
    // The base fixture has already made the world and its scene by then.
    GameObject* root = GameObject::Create("root");
    GameObject* middle = GameObject::Create("middle", root);
    GameObject* leaf = GameObject::Create("leaf", middle);
    GameObject* sibling = GameObject::Create("sibling", middle);
    GameObject* other = GameObject::Create("other");
    // Placed on the deepest object, so a change to it has to travel through both ancestors. It
    // writes into the fixture's shared log.
    TestSupport::Recorder* component = leaf->AddComponent<TestSupport::Recorder>(&log, "leaf");
};

// The name also becomes the test's name, so it may hold only letters, digits and underscores and
// must be unique.
struct RevisionCase {
    const char* name;
    std::function<void(Tree&)> change;
    bool structural;  // the leaf's ancestors see a new stamp
};

class HierarchyRevision : public Tree, public ::testing::WithParamInterface<RevisionCase> {};

TEST_P(HierarchyRevision, MovesForStructuralChangesOnly) {
    // Stamps are compared only for being equal or different; their actual values carry no meaning
    // in these tests.
    const uint64_t rootBefore = root->HierarchyRevision(), middleBefore = middle->HierarchyRevision();
    const uint64_t otherBefore = other->HierarchyRevision();
    GetParam().change(*this);
    if (GetParam().structural) {
        EXPECT_NE(root->HierarchyRevision(), rootBefore);
        EXPECT_NE(middle->HierarchyRevision(), middleBefore);
        EXPECT_EQ(root->HierarchyRevision(), middle->HierarchyRevision()) << "one stamp for the whole chain";
    } else {
        EXPECT_EQ(root->HierarchyRevision(), rootBefore);
        EXPECT_EQ(middle->HierarchyRevision(), middleBefore);
    }
    EXPECT_EQ(other->HierarchyRevision(), otherBefore) << "an unrelated tree keeps its stamp";
}

// No frame runs after a change, so the stamp has to move during the call itself. That matters for
// Destroy, which leaves the actual removal for later. The last two cases set a flag to the value
// it already has, which must count as no change.
INSTANTIATE_TEST_SUITE_P(
    Scene, HierarchyRevision,
    ::testing::Values(
        RevisionCase{"Deactivate", [](Tree& t) { t.leaf->SetActive(false); }, true},
        RevisionCase{"ActivateAgain",
                     [](Tree& t) {
                         t.leaf->SetActive(false);
                         // The first SetActive already moves the stamp and would satisfy the outer
                         // check alone, so the stamp is read again here to prove that activating
                         // moves it too.
                         const uint64_t before = t.root->HierarchyRevision();
                         t.leaf->SetActive(true);
                         EXPECT_NE(t.root->HierarchyRevision(), before);
                     },
                     true},
        RevisionCase{"AddChild", [](Tree& t) { GameObject::Create("new", t.leaf); }, true},
        RevisionCase{"ReparentAway", [](Tree& t) { t.leaf->SetParentObject(GameObject::Create("elsewhere")); }, true},
        RevisionCase{"Reorder", [](Tree& t) { t.sibling->SetSiblingIndex(0); }, true},
        RevisionCase{"AddComponent", [](Tree& t) { t.leaf->AddComponent<TestSupport::Recorder>(&t.log, "x"); },
                     true},
        RevisionCase{"DisableComponent", [](Tree& t) { t.component->SetEnabled(false); }, true},
        RevisionCase{"DestroyComponent", [](Tree& t) { t.world.Destroy(t.component); }, true},
        RevisionCase{"DestroyComponentNow", [](Tree& t) { t.world.DestroyImmediate(t.component); }, true},
        RevisionCase{"DestroyObject", [](Tree& t) { t.world.Destroy(t.leaf); }, true},
        RevisionCase{"DestroyObjectNow", [](Tree& t) { t.world.DestroyImmediate(t.leaf); }, true},
        RevisionCase{"MoveTransform", [](Tree& t) { t.leaf->GetTransform()->SetLocalPosition({1, 2, 3}); }, false},
        RevisionCase{"Rename", [](Tree& t) { t.leaf->SetName("renamed"); }, false},
        RevisionCase{"SameActiveFlag", [](Tree& t) { t.leaf->SetActive(true); }, false},
        RevisionCase{"SameEnabledFlag", [](Tree& t) { t.component->SetEnabled(true); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Tree, ReparentingMarksTheNewAncestorsToo) {
    const uint64_t otherBefore = other->HierarchyRevision();
    // The old ancestors are covered by the ReparentAway case; this one looks at the receiving
    // side.
    leaf->SetParentObject(other);
    EXPECT_NE(other->HierarchyRevision(), otherBefore);
    // The moved object and its new parent carry the same stamp, as the rest of a chain does.
    EXPECT_EQ(other->HierarchyRevision(), leaf->HierarchyRevision());
}

}  // namespace
