/*
 * Drives an animator built from small JSON controllers and checks which states it exits, enters
 * and updates. A test usually installs a controller with Use, advances time with Step and compares
 * the returned log, where events of layer 1 carry an "L1 " prefix. The first evaluation after Use
 * only enters the default state, so it comes before the triggers a test is about. Hooks set
 * through On run inside an evaluation and can act on the animator from there.
 */
#include "tests/engine/anim/AnimTestSupport.h"

using namespace AnimTest;
using Engine::Animator;

namespace {

// A -go-> B -next-> C, and C -back-> A.
const char* kChain = R"({
  "parameters": [{"name": "go", "type": "trigger"}, {"name": "next", "type": "trigger"},
                 {"name": "back", "type": "trigger"}],
  "layers": [{"default": "A",
    "states": [{"name": "A"}, {"name": "B"}, {"name": "C"}],
    "transitions": [
      {"from": "A", "to": "B", "conditions": [{"parameter": "go", "mode": "If"}]},
      {"from": "B", "to": "C", "conditions": [{"parameter": "next", "mode": "If"}]},
      {"from": "C", "to": "A", "conditions": [{"parameter": "back", "mode": "If"}]}]}]})";

}  // namespace

// A trigger is a latch, not a pulse. It is cleared here in two ways: by a transition that tests it
// and fires, or by ResetTrigger.
TEST_F(AnimFixture, TriggerStaysSetUntilATransitionConsumesItOrItIsReset) {
    Use(Controller(kChain));
    EXPECT_EQ(Step(), (Log{"enter:A"}));

    // "next" is latched while nothing in A tests it, then consumed in B.
    animator->SetTrigger("next");
    // The evaluation that entered A logged no update, so this is A's first one.
    EXPECT_EQ(Step(0.1f), (Log{"update:A"}));
    EXPECT_EQ(Step(0.1f), (Log{"update:A"}));
    EXPECT_TRUE(animator->GetBool("next"));
    animator->SetTrigger("go");
    // An evaluation that changes state logs the exit and the enter, but no update for either
    // state.
    EXPECT_EQ(Step(0.1f), (Log{"exit:A", "enter:B"}));
    EXPECT_FALSE(animator->GetBool("go"));  // consumed by A -> B
    EXPECT_TRUE(animator->GetBool("next"));  // not tested by A -> B: still set
    // No new SetTrigger is needed: the "next" latched back in A fires B -> C on the first
    // evaluation after B is entered.
    EXPECT_EQ(Step(0.1f), (Log{"exit:B", "enter:C"}));
    EXPECT_FALSE(animator->GetBool("next"));

    // Reset before an evaluation: nothing fires.
    animator->SetTrigger("back");
    animator->ResetTrigger("back");
    EXPECT_EQ(Step(0.1f), (Log{"update:C"}));
    EXPECT_EQ(Current(), "C");
}

// The hooks sample Current() while they run, which places the switch of the current state between
// the two calls.
TEST_F(AnimFixture, ExitOfTheLeftStateRunsBeforeEnterOfTheNextAndStateInfoFollows) {
    Use(Controller(kChain));
    Log seen;
    On("A").onExit = [&](Animator& a) { seen.push_back("in exit of A current=" + Current()); (void)a; };
    On("B").onEnter = [&](Animator& a) {
        seen.push_back("in enter of B current=" + Current());
        (void)a;
    };
    Step();
    animator->SetTrigger("go");
    EXPECT_EQ(Step(0.1f), (Log{"exit:A", "enter:B"}));
    EXPECT_EQ(seen, (Log{"in exit of A current=A", "in enter of B current=B"}));
    EXPECT_EQ(Step(0.1f), (Log{"update:B"}));
}

// All the triggers of the chain are set up front, so A -> B -> C -> A could run in one go. Each
// Step takes a single transition, and the remaining triggers stay latched for the steps after it.
TEST_F(AnimFixture, OneTransitionPerLayerPerEvaluation) {
    Use(Controller(kChain));
    Step();
    animator->SetTrigger("go");
    animator->SetTrigger("next");
    animator->SetTrigger("back");
    EXPECT_EQ(Step(0.1f), (Log{"exit:A", "enter:B"}));
    EXPECT_EQ(Step(0.1f), (Log{"exit:B", "enter:C"}));
    EXPECT_EQ(Step(0.1f), (Log{"exit:C", "enter:A"}));
    EXPECT_EQ(Step(0.1f), (Log{"update:A"}));
}

TEST_F(AnimFixture, TriggerSetInsideAHookActsAtTheNextEvaluation) {
    // Layer 1 listens to a trigger that layer 0's hooks set; it must not see it
    // in the same evaluation even though it is evaluated after layer 0.
    Use(Controller(R"({
      "parameters": [{"name": "go", "type": "trigger"}, {"name": "next", "type": "trigger"},
                     {"name": "ping", "type": "trigger"}],
      "layers": [
        {"states": [{"name": "A"}, {"name": "B"}, {"name": "C"}],
         "transitions": [
           {"from": "A", "to": "B", "conditions": [{"parameter": "go", "mode": "If"}]},
           {"from": "B", "to": "C", "conditions": [{"parameter": "next", "mode": "If"}]}]},
        {"states": [{"name": "X"}, {"name": "Y"}],
         "transitions": [{"from": "X", "to": "Y", "conditions": [{"parameter": "ping", "mode": "If"}]}]}]})"));
    // Runs during layer 0's change to B, before layer 1 has had its turn, so both triggers are set
    // in the middle of an evaluation.
    On("B").onEnter = [](Animator& a) {
        a.SetTrigger("next");
        a.SetTrigger("ping");
    };
    // Neither layer names a default, so each starts in its first listed state.
    EXPECT_EQ(Step(), (Log{"enter:A", "L1 enter:X"}));
    animator->SetTrigger("go");
    EXPECT_EQ(Step(0.1f), (Log{"exit:A", "enter:B", "L1 update:X"}));
    EXPECT_TRUE(animator->GetBool("ping"));
    // Both layers change in the same evaluation: the limit of one transition counts per layer.
    EXPECT_EQ(Step(0.1f), (Log{"exit:B", "enter:C", "L1 exit:X", "L1 enter:Y"}));

}

TEST_F(AnimFixture, TriggerSetInsideAnUpdateHookActsAtTheNextEvaluation) {
    Use(Controller(kChain));
    // Keeps the hook to a single SetTrigger, however often A updates.
    bool fired = false;
    On("A").onUpdate = [&](Animator& a) {
        if (!fired) a.SetTrigger("go");
        fired = true;
    };
    EXPECT_EQ(Step(), (Log{"enter:A"}));
    // "go" is set during this update, yet A -> B waits for the next step.
    EXPECT_EQ(Step(0.1f), (Log{"update:A"}));
    EXPECT_EQ(Step(0.1f), (Log{"exit:A", "enter:B"}));
}

// A hook that calls back into its animator must not start a second evaluation inside the first.
// Update is dropped with a warning, while Play is remembered and applied later.
TEST_F(AnimFixture, HooksNeverNest) {
    Use(Controller(kChain));
    Engine::LogCapture capture;
    On("B").onEnter = [](Animator& a) {
        a.Update(1.0f);  // ignored: we are inside an evaluation
        a.Play("A");     // waits for the next evaluation
    };
    Step();
    animator->SetTrigger("go");
    EXPECT_EQ(Step(0.1f), (Log{"exit:A", "enter:B"}));
    EXPECT_TRUE(capture.Contains(Engine::LogLevel::Warning,
                                 "Animator 'hero': Update called from inside a state hook; ignored"));
    // The controller has no B -> A transition; this is the deferred Play. It uses up the
    // evaluation's change, so A's first update comes one step later.
    EXPECT_EQ(Step(0.1f), (Log{"exit:B", "enter:A"}));
    EXPECT_EQ(Step(0.1f), (Log{"update:A"}));
}

// An any-state transition applies from whichever state is current. It does not lead back into that
// same state unless canTransitionToSelf is set.
TEST_F(AnimFixture, AnyStateTransitions) {
    Use(Controller(R"({
      "parameters": [{"name": "go", "type": "trigger"}, {"name": "die", "type": "trigger"},
                     {"name": "again", "type": "trigger"}],
      "layers": [{"states": [{"name": "A"}, {"name": "B"}, {"name": "Dead"}, {"name": "Hit"}],
        "transitions": [
          {"from": "A", "to": "B", "conditions": [{"parameter": "go", "mode": "If"}]},
          {"from": "AnyState", "to": "Dead", "conditions": [{"parameter": "die", "mode": "If"}]},
          {"from": "AnyState", "to": "Hit", "canTransitionToSelf": true,
           "conditions": [{"parameter": "again", "mode": "If"}]}]}]})"));
    Step();
    // Any-state transitions win over the state's own when both hold.
    animator->SetTrigger("go");
    // The AnyState entry stands after A -> B in the list, so its win below does not come from its
    // position.
    animator->SetTrigger("die");
    EXPECT_EQ(Step(0.1f), (Log{"exit:A", "enter:Dead"}));
    EXPECT_TRUE(animator->GetBool("go"));  // never consumed
    // Not to itself: the trigger stays latched and nothing happens.
    animator->SetTrigger("die");
    EXPECT_EQ(Step(0.1f), (Log{"update:Dead"}));
    EXPECT_TRUE(animator->GetBool("die"));
    // A "die" left latched would compete with "again" once the animator is in Hit, since Dead is
    // then a different state.
    animator->ResetTrigger("die");
    // Allowed to itself when the transition says so.
    animator->SetTrigger("again");
    EXPECT_EQ(Step(0.1f), (Log{"exit:Dead", "enter:Hit"}));
    animator->SetTrigger("again");
    EXPECT_EQ(Step(0.1f), (Log{"exit:Hit", "enter:Hit"}));
}

TEST_F(AnimFixture, ExitTimeWaitsForTheSourceStatesNormalizedTime) {
    // Empty states last one second; A leaves at half of it, B needs both its
    // exit time and its trigger.
    Use(Controller(R"({
      "parameters": [{"name": "go", "type": "trigger"}],
      "layers": [{"states": [{"name": "A"}, {"name": "B", "speed": 2}, {"name": "C"}],
        "transitions": [
          {"from": "A", "to": "B", "exitTime": 0.5},
          {"from": "B", "to": "C", "exitTime": 0.9, "conditions": [{"parameter": "go", "mode": "If"}]}]}]})"));
    Step();
    EXPECT_EQ(Step(0.4f), (Log{"update:A"}));
    EXPECT_NEAR(animator->GetCurrentStateInfo(0).normalizedTime, 0.4f, 1e-5f);
    // 0.4 + 0.15 = 0.55 passes the exit time of 0.5.
    EXPECT_EQ(Step(0.15f), (Log{"exit:A", "enter:B"}));
    // The 0.05 beyond A's exit time is not carried over: B starts at zero.
    EXPECT_FLOAT_EQ(animator->GetCurrentStateInfo(0).normalizedTime, 0.0f);
    animator->SetTrigger("go");
    EXPECT_EQ(Step(0.4f), (Log{"update:B"}));  // 0.8 at speed 2: not yet
    // 0.45 s at speed 2 makes 0.9, B's exit time, and "go" is still latched from before the
    // previous step.
    EXPECT_EQ(Step(0.05f), (Log{"exit:B", "enter:C"}));

    // The animator's speed scales exit times; 0 freezes them.
    animator->Play("A");
    // Lets the Play take effect, so that the speed checks start from A.
    Step();
    animator->speed = 0.0f;
    // A still gets its update at speed 0, but its normalized time stands still and never reaches
    // 0.5.
    EXPECT_EQ(Step(10.0f), (Log{"update:A"}));
    animator->speed = 5.0f;
    // 0.1 s at speed 5 counts as 0.5, just A's exit time.
    EXPECT_EQ(Step(0.1f), (Log{"exit:A", "enter:B"}));
}

TEST_F(AnimFixture, UpdateZeroEntersTheDefaultStateAtOnce) {
    // The default is the second state listed, so entering "idle" shows that the key counts and not
    // the list order.
    Use(Controller(R"({"layers": [{"default": "idle", "states": [{"name": "start"}, {"name": "idle"}],
                       "transitions": [{"from": "idle", "to": "start", "exitTime": 0}]}]})"));
    // Before the first evaluation no state is current: the index is -1 and the name does not match
    // the default either.
    EXPECT_EQ(animator->GetCurrentStateInfo(0).stateIndex, -1);
    EXPECT_FALSE(animator->GetCurrentStateInfo(0).IsName("idle"));
    EXPECT_EQ(Step(0.0f), (Log{"enter:idle"}));
    EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("idle"));
    // Entering counts as the layer's change for that evaluation; the exit-time
    // transition waits for the next.
    EXPECT_EQ(Step(0.0f), (Log{"exit:idle", "enter:start"}));
}

// Lets the frame loop evaluate the animator instead of calling Step. The events log keeps growing
// across frames, so it is cleared before each new check.
TEST_F(AnimFixture, FrameLoopEvaluatesAnimatorsInTheUpdatePhase) {
    Use(Controller(kChain));
    Frames(1);
    EXPECT_EQ(events, (Log{"enter:A"}));
    events.clear();
    animator->SetTrigger("go");
    Frames(1);
    EXPECT_EQ(events, (Log{"exit:A", "enter:B"}));
    // An inactive object is not evaluated.
    events.clear();
    animator->SetTrigger("next");
    object->SetActive(false);
    Frames(2);
    EXPECT_TRUE(events.empty());
    object->SetActive(true);
    // The animator resumes in B with "next" still latched: switching the object off reset neither
    // the state nor the trigger.
    Frames(1);
    EXPECT_EQ(events, (Log{"exit:B", "enter:C"}));
}

TEST_F(AnimFixture, IntegerConditionsPickTheSubLevelRoute) {
    // The game flow's choice after a completed sub-level.
    auto controller = Controller(R"({
      "parameters": [{"name": "OnLevelComplete", "type": "trigger"}, {"name": "sublevels", "type": "int"},
                     {"name": "restarts", "type": "int", "default": 2}],
      "layers": [{"default": "sub", "states": [{"name": "sub"}, {"name": "subComplete"}, {"name": "complete"},
                                               {"name": "odd"}],
        "transitions": [
          {"from": "sub", "to": "subComplete", "conditions": [{"parameter": "OnLevelComplete", "mode": "If"},
                                                              {"parameter": "sublevels", "mode": "Greater", "threshold": 0}]},
          {"from": "sub", "to": "complete", "conditions": [{"parameter": "OnLevelComplete", "mode": "If"},
                                                           {"parameter": "sublevels", "mode": "Equals", "threshold": 0}]},
          {"from": "sub", "to": "odd", "conditions": [{"parameter": "OnLevelComplete", "mode": "If"},
                                                      {"parameter": "sublevels", "mode": "Less", "threshold": 0},
                                                      {"parameter": "restarts", "mode": "NotEqual", "threshold": 0}]}]}]})");
    struct Case {
        int sublevels;
        int restarts;
        const char* expected;
    };
    // 2 and 1 pass Greater 0, 0 passes Equals, and -1 passes Less. In the last row restarts is 0,
    // so NotEqual 0 fails as well, no route holds and the state stays "sub".
    for (const Case& c : {Case{2, 2, "subComplete"}, Case{1, 2, "subComplete"}, Case{0, 2, "complete"},
                          Case{-1, 2, "odd"}, Case{-1, 0, "sub"}}) {
        SCOPED_TRACE(c.sublevels);
        // One fixture serves all the cases, so the recorders of the previous case are dropped
        // first.
        recorders.clear();
        Use(controller);
        EXPECT_EQ(animator->GetInteger("restarts"), 2);  // defaults come back with the controller
        animator->SetInteger("sublevels", c.sublevels);
        animator->SetInteger("restarts", c.restarts);
        // Enters "sub". No route can fire yet, because each of them also needs the trigger.
        Step();
        animator->SetTrigger("OnLevelComplete");
        Step(0.02f);
        EXPECT_EQ(Current(), c.expected);
    }
}
