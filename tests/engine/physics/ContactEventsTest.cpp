#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsFixture.h"

using namespace Engine;
using TestSupport::EventRecorder;
using TestSupport::PhysicsFixture;
using ::testing::ElementsAre;

namespace {

struct Contacts : PhysicsFixture {
    EventRecorder* Record(GameObject* go, const std::string& tag) {
        return go->AddComponent<EventRecorder>(&events, tag);
    }
};

}  // namespace

TEST_F(Contacts, EnterStayExitPairUpInOrder) {
    GameObject* ground = Ground();
    GameObject* ball = Ball("Ball", {0, 2, 0}, 0.5f, 1.0f);
    auto* gr = Record(ground, "ground");
    auto* br = Record(ball, "ball");
    Steps(60);  // lands after about 0.45 s and rests
    // Within a pair the collider registered first hears first.
    ASSERT_THAT(events, ElementsAre("ground.Enter(Ball)", "ball.Enter(Ground)"));
    EXPECT_GT(br->stays, 20);
    EXPECT_EQ(br->stays, gr->stays);
    // The ball sees the contact normal pointing up (away from the ground) and
    // the ground's velocity relative to it pointing up too.
    EXPECT_GT(br->lastNormal.y, 0.99f);
    EXPECT_LT(gr->lastNormal.y, -0.99f);
    // Impact speed after a 1.5 m fall: sqrt(2 g h) = 5.42 m/s.
    EXPECT_NEAR(br->lastRelativeVelocity.y, 5.42f, 0.25f);
    EXPECT_GE(br->lastContactCount, 1);

    ball->GetTransform()->SetPosition({0, 5, 0});
    Steps(1);
    EXPECT_THAT(events, ElementsAre("ground.Enter(Ball)", "ball.Enter(Ground)", "ground.Exit(Ball)",
                                    "ball.Exit(Ground)"));
    Steps(60);  // and a second landing is a second enter
    EXPECT_EQ(events.size(), 6u);
    EXPECT_EQ(events[4], "ground.Enter(Ball)");
}

TEST_F(Contacts, DisabledOrDestroyedWhileTouchingGivesTheSurvivorItsExit) {
    GameObject* ground = Ground();
    GameObject* a = Box("A", {-2, 0.5f, 0}, {1, 1, 1}, 1.0f);
    GameObject* b = Box("B", {2, 0.5f, 0}, {1, 1, 1}, 1.0f);
    Record(ground, "ground");
    Record(a, "a");
    Record(b, "b");
    Steps(5);
    events.clear();

    a->SetActive(false);  // exit at once, only to the survivor
    EXPECT_THAT(events, ElementsAre("ground.Exit(A)"));
    world.Destroy(b);
    Steps(1);  // destroyed at the end of the frame
    EXPECT_THAT(events, ElementsAre("ground.Exit(A)", "ground.Exit(B)"));
    Steps(5);
    EXPECT_EQ(events.size(), 2u);

    // Coming back is a fresh enter.
    a->SetActive(true);
    Steps(2);
    EXPECT_THAT(events, ElementsAre("ground.Exit(A)", "ground.Exit(B)", "ground.Enter(A)", "a.Enter(Ground)"));
}

namespace {

// Deactivates another object from inside its own enter callback.
struct Disabler : Component {
    GameObject* target = nullptr;
    void OnCollisionEnter(const Collision&) override {
        if (target) target->SetActive(false);
        target = nullptr;
    }
};

}  // namespace

TEST_F(Contacts, DisablingDuringACallbackStillPairsEveryEnterWithAnExit) {
    GameObject* ground = Ground();
    GameObject* ball = Ball("Ball", {0, 0.5f, 0}, 0.5f, 1.0f);
    Record(ground, "ground");
    auto* disabler = ground->AddComponent<Disabler>();
    disabler->target = ball;
    Record(ball, "ball");
    Steps(3);
    // The ground's first recorder saw the enter, then its own Disabler removed
    // the ball: the ground gets the exit, the ball never saw its enter and gets nothing.
    EXPECT_THAT(events, ElementsAre("ground.Enter(Ball)", "ground.Exit(Ball)"));
}

TEST_F(Contacts, CallbacksReachTheColliderObjectAndItsBodyObject) {
    Ground();
    GameObject* body = GameObject::Create("Body");
    body->GetTransform()->SetPosition({0, 1.0f, 0});
    body->AddComponent<Rigidbody>();
    GameObject* foot = GameObject::Create("Foot", body);
    foot->GetTransform()->SetLocalPosition({0, -0.5f, 0});
    foot->AddComponent<SphereCollider>()->SetRadius(0.25f);
    Record(body, "body");
    Record(foot, "foot");
    Steps(40);
    EXPECT_THAT(events, ElementsAre("foot.Enter(Ground)", "body.Enter(Ground)"));
}

TEST_F(Contacts, TriggersFireOncePerEntryAndDoNotPush) {
    GameObject* zone = Box("Zone", {0, 5, 0}, {4, 1, 4}, 0.0f);
    zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
    GameObject* ball = Ball("Ball", {0, 7, 0}, 0.25f, 1.0f);
    auto* zr = Record(zone, "zone");
    Record(ball, "ball");
    // A static collider overlapping a static trigger reports nothing.
    Box("Wall", {1, 5, 0}, {0.5f, 0.5f, 0.5f}, 0.0f);
    Steps(60);
    EXPECT_THAT(events, ElementsAre("zone.TriggerEnter(Ball)", "ball.TriggerEnter(Zone)", "zone.TriggerExit(Ball)",
                                    "ball.TriggerExit(Zone)"));
    EXPECT_GT(zr->triggerStays, 0);
    EXPECT_LT(ball->GetTransform()->Position().y, 3.0f);  // it fell straight through
}

TEST_F(Contacts, TwoCoinsEnteredInOneStepBothCount) {
    GameObject* coinA = Ball("CoinA", {-0.3f, 1, 0}, 0.2f, 0.0f);
    GameObject* coinB = Ball("CoinB", {0.3f, 1, 0}, 0.2f, 0.0f);
    coinA->GetComponent<SphereCollider>()->SetIsTrigger(true);
    coinB->GetComponent<SphereCollider>()->SetIsTrigger(true);
    Record(coinA, "a");
    Record(coinB, "b");
    GameObject* hero = Box("Hero", {0, 3, 0}, {1.0f, 0.2f, 0.2f}, 1.0f);
    hero->GetComponent<Rigidbody>()->SetUseGravity(false);
    Steps(1);
    hero->GetTransform()->SetPosition({0, 1, 0});
    Steps(1);
    EXPECT_THAT(events, ElementsAre("a.TriggerEnter(Hero)", "b.TriggerEnter(Hero)"));
}

TEST_F(Contacts, LayerMatrixFiltersContacts) {
    Layers::SetName(8, "Ghost");
    GameObject* ground = Ground();
    GameObject* ghost = Ball("Ghost", {-1, 2, 0}, 0.5f, 1.0f);
    ghost->SetLayer(8);
    GameObject* solid = Ball("Solid", {1, 2, 0}, 0.5f, 1.0f);
    Record(ground, "ground");
    Physics::IgnoreLayerCollision(0, 8, true);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(8, 0));
    Steps(60);
    EXPECT_THAT(events, ElementsAre("ground.Enter(Solid)"));
    EXPECT_LT(ghost->GetTransform()->Position().y, -1.0f);
    EXPECT_NEAR(solid->GetTransform()->Position().y, 0.5f, 0.05f);

    // Ignoring a touching pair ends it with an exit.
    Physics::IgnoreLayerCollision(0, 0, true);
    Steps(1);
    EXPECT_THAT(events, ElementsAre("ground.Enter(Solid)", "ground.Exit(Solid)"));
    Physics::IgnoreLayerCollision(0, 0, false);
    Layers::SetName(8, "");
}
