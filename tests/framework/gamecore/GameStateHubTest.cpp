/*
 * Checks how gameplay events and state changes travel through the game core, from single objects
 * up to the whole state machine. The early tests build a proxy, a subscriber list, panel data and
 * result items directly. The later ones use the shared fixture, where settings are changed first,
 * BuildCore follows, and the state machine is created last. A trigger set on the machine takes
 * effect when a frame runs, so these tests alternate between setting triggers, running frames and
 * comparing the state name.
 */
#include <gtest/gtest.h>

#include "framework/analytics/RecordingAnalytics.h"
#include "framework/gamecore/BaseGameStateEvent.h"
#include "framework/gamecore/DataModel.h"
#include "framework/gamecore/GameCoreModule.h"
#include "framework/gamecore/LoadingStateStatus.h"
#include "framework/gamecore/ResultScreenItem.h"
#include "framework/gamecore/SessionArgs.h"
#include "tests/framework/gamecore/GameCoreFixture.h"

using namespace Movra::GameCore;
using Gameplay::StateManagerProxy;
using Gameplay::States::BaseGameState;

namespace {

// A state whose hooks (and the listener calls around them) are written to a shared log.
struct RecordingState : BaseGameState {
    // Borrowed, not owned. The test hands the same vector to the state and to its own listeners,
    // so the order between hooks and listener calls can be read from one list.
    std::vector<std::string>* log = nullptr;
    std::string tag;
    RecordingState(std::vector<std::string>* l, std::string t) : log(l), tag(std::move(t)) {}
    void Say(const std::string& what) { log->push_back(tag + "." + what); }
    // Forwards to the base first, because this override replaces the base hook. The test later
    // expects StateMachine() to answer the machine passed in here.
    void OnInit(Engine::Animator& machine) override {
        BaseGameState::OnInit(machine);
        Say("OnInit");
    }
    // The text records what IsOnState() says at the moment of the call. The tests expect "on" in
    // both hooks, so the flag must be set before OnEnter runs and cleared only after OnExit has
    // returned.
    void OnEnter() override { Say(IsOnState() ? "OnEnter(on)" : "OnEnter(off)"); }
    void OnExit() override { Say(IsOnState() ? "OnExit(on)" : "OnExit(off)"); }
    void OnStateComplete() override { Say("OnStateComplete"); }
    void OnLevelComplete() override { Say("OnLevelComplete"); }
    void OnLevelRestart() override { Say("OnLevelRestart"); }
    void OnReturnToMenu() override { Say("OnReturnToMenu"); }
};
// These two form a chain below BaseGameState, which lets the subscriber test tell handlers that
// match through a base class from those that need the derived type.
struct OtherState : BaseGameState {};
struct DerivedState : OtherState {};

// The value lets a test tell data that was kept from data that was created anew, since a fresh
// object reads 0.
struct PanelA : Movra::UI::UIPanelData {
    int value = 0;
};
struct PanelB : Movra::UI::UIPanelData {};
// Adds nothing to PanelA, so the type is the one thing that can set the two apart in a lookup.
struct PanelAChild : PanelA {};

}  // namespace

TEST(StateManagerProxy, RaisesReachSubscribersOnASnapshotAndNobodyIsFine) {
    using Raise = void (StateManagerProxy::*)();
    using EventOf = Engine::Event<>& (StateManagerProxy::*)();
    // Pairs each raising method with the accessor of its event through member pointers, so that
    // the same checks run for all five and a raise wired to the wrong event fails.
    const std::pair<Raise, EventOf> events[] = {
        {&StateManagerProxy::OnStateComplete, &StateManagerProxy::OnStateCompleteEvent},
        {&StateManagerProxy::OnReturnToMenu, &StateManagerProxy::OnReturnToMenuEvent},
        {&StateManagerProxy::OnLevelComplete, &StateManagerProxy::OnLevelCompleteEvent},
        {&StateManagerProxy::OnLevelRestart, &StateManagerProxy::OnLevelRestartEvent},
        {&StateManagerProxy::OnLevelFail, &StateManagerProxy::OnLevelFailEvent},
    };
    for (const auto& [raise, eventOf] : events) {
        StateManagerProxy proxy;
        (proxy.*raise)();  // nobody listens: nothing happens
        std::vector<std::string> calls;
        // Declared ahead of the lambda, which captures it by reference. The lambda reads it only
        // during a raise, and by then the assignment below has filled it in.
        Engine::EventHandle first;
        first = (proxy.*eventOf)().Add([&] {
            calls.push_back("first");
            // Changes made during a raise count from the next one.
            (proxy.*eventOf)().Remove(first);
            (proxy.*eventOf)().Add([&] { calls.push_back("late"); }).Release();
        });
        (proxy.*eventOf)().Add([&] { calls.push_back("second"); }).Release();
        (proxy.*raise)();
        // "first" removed itself during this raise, yet "second" was still called, and "late" was
        // not, because the raise works on the list as it stood at its start.
        EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
        calls.clear();
        (proxy.*raise)();
        // Now both changes count: "first" is gone and "late" follows "second", having been added
        // after it.
        EXPECT_EQ(calls, (std::vector<std::string>{"second", "late"}));
    }
}

TEST(StateManagerProxy, CurrentStateIsKeptWhenAnotherStateAlreadyHoldsIt) {
    StateManagerProxy proxy;
    // The states are held by shared pointers because the last check needs one of them to die while
    // the proxy still remembers it.
    auto a = std::make_shared<OtherState>();
    auto b = std::make_shared<OtherState>();
    EXPECT_EQ(proxy.CurrentState(), nullptr);
    proxy.OnStateEnter(*a);
    proxy.OnStateEnter(*b);
    // The states overlap here: b entered before a left. Leaving a must not clear the current
    // state, since that is b by now; it only makes a the preview state.
    proxy.OnStateExit(*a);
    EXPECT_EQ(proxy.CurrentState(), b.get());
    EXPECT_EQ(proxy.PreviewState(), a.get());
    proxy.OnStateExit(*b);
    EXPECT_EQ(proxy.CurrentState(), nullptr);
    EXPECT_EQ(proxy.PreviewState(), b.get());
    // Dropping the last owner makes the preview read null, so the proxy must not keep a state
    // alive by remembering it.
    b.reset();  // the machine went away: no dangling state
    EXPECT_EQ(proxy.PreviewState(), nullptr);
}

TEST(BaseGameStateEvent, CallsEveryMatchingTypeInRegistrationOrder) {
    Gameplay::BaseGameStateEvent event;
    std::vector<std::string> calls;
    // The handle is kept for the removal checks below. The handlers subscribed without keeping a
    // handle stay registered for the whole test.
    auto derivedHandle = event.Subscribe<DerivedState>([&](BaseGameState&) { calls.push_back("derived"); });
    event.Subscribe([&](BaseGameState&) { calls.push_back("any"); });
    event.Subscribe<OtherState>([&](BaseGameState&) { calls.push_back("other"); });
    event.Subscribe(typeid(OtherState), [&](BaseGameState&) { calls.push_back("exactly other"); });
    auto secondDerived = event.Subscribe<DerivedState>([&](BaseGameState&) { calls.push_back("derived 2"); });

    DerivedState derived;
    event.CallEvent(derived);
    // Handlers are grouped by type, and the groups run in the order in which their types were
    // first registered. "derived 2" was added last but joins the DerivedState group, so it runs
    // ahead of "any". The typeid subscription runs for a derived state too, despite its label.
    EXPECT_EQ(calls, (std::vector<std::string>{"derived", "derived 2", "any", "other", "exactly other"}));

    calls.clear();
    OtherState other;
    event.CallEvent(other);
    // An OtherState is not a DerivedState, so that group is skipped while the base group and the
    // OtherState group still run.
    EXPECT_EQ(calls, (std::vector<std::string>{"any", "other", "exactly other"}));

    // A handle is found only under the type it was subscribed with, and only once: the second
    // removal finds nothing and answers false.
    EXPECT_TRUE(event.Unsubscribe<DerivedState>(derivedHandle));
    EXPECT_FALSE(event.Unsubscribe<DerivedState>(derivedHandle));
    EXPECT_FALSE(event.Unsubscribe<OtherState>(secondDerived));  // filed under another type
    // The form without a type does not search the typed groups, so a handle from the DerivedState
    // group is not found.
    EXPECT_FALSE(event.Unsubscribe(secondDerived));
    calls.clear();
    event.CallEvent(derived);
    // The two failed removals left "derived 2" in place; only the handler whose removal succeeded
    // is missing.
    EXPECT_EQ(calls, (std::vector<std::string>{"derived 2", "any", "other", "exactly other"}));
}

TEST(SessionArgs, WidgetArgsByExactTypeAndClear) {
    Gameplay::SessionArgs args;
    // A plain get creates nothing: before the first GetOrCreateWidgetArgs call it answers null.
    EXPECT_EQ(args.GetWidgetArgs<PanelA>(), nullptr);
    auto a = args.GetOrCreateWidgetArgs<PanelA>();
    a->value = 7;
    EXPECT_EQ(args.GetOrCreateWidgetArgs<PanelA>(), a);
    auto child = args.GetOrCreateWidgetArgs<PanelAChild>();  // a subclass is another type
    // The cast gives both pointers the same type for the comparison. The child must not be
    // answered from the PanelA slot, nor replace what is stored there.
    EXPECT_NE(std::static_pointer_cast<PanelA>(child), a);
    args.GetOrCreateWidgetArgs<PanelB>();
    ASSERT_EQ(args.WidgetArgs().size(), 3u);
    // The lookup by runtime type reaches the same slot as the template form.
    EXPECT_EQ(args.GetWidgetArgs(typeid(PanelA)), a);
    args.IsWin = true;
    args.RestartsCount = 2;
    args.Clear();
    EXPECT_FALSE(args.IsWin);
    EXPECT_EQ(args.RestartsCount, 0);
    EXPECT_TRUE(args.WidgetArgs().empty());
    auto fresh = args.GetOrCreateWidgetArgs<PanelA>();
    // The test still holds the old object through a, so a new one cannot land at the same address,
    // and the inequality really proves a second object.
    EXPECT_NE(fresh, a);
    EXPECT_EQ(fresh->value, 0);
}

TEST(ResultScreenItem, TextForm) {
    using Main::ResultScreenItem;
    using Main::ResultScreenType;
    ResultScreenItem module;
    module.m_resultType = ResultScreenType::Module;
    module.m_moduleName = "Shop";
    ResultScreenItem panel;
    panel.m_resultType = ResultScreenType::UiPanel;
    // Only the address text of the key appears in the output; the kind of key is not printed.
    panel.m_panelReference.key = {Engine::AssetKey::By::Address, "WinPanel"};
    ResultScreenItem result;
    result.m_resultType = ResultScreenType::Result;
    // Filled in on purpose although the type is Result. The text form prints only the field that
    // belongs to the type, so this name must not show up.
    result.m_moduleName = "ignored";
    EXPECT_EQ(module.ToString(), "[ResultScreenItem m_resultType=Module m_moduleName=Shop]");
    EXPECT_EQ(panel.ToString(), "[ResultScreenItem m_resultType=UiPanel m_panelReference=WinPanel]");
    EXPECT_EQ(result.ToString(), "[ResultScreenItem m_resultType=Result]");
    EXPECT_EQ(ResultScreenItem{}.ToString(), "[ResultScreenItem m_resultType=Undefined]");
}

using GameStates = TestSupport::GameCoreFixture;

TEST_F(GameStates, HookOrderAndReEnteringWithoutASecondInit) {
    // Without preloading, the loading state has no level to wait for, so the second frame already
    // reaches the menu.
    config->LevelPreLoads = false;
    BuildCore();
    std::vector<std::string> log;
    auto recorder = std::make_shared<RecordingState>(&log, "menu");
    proxy->StateEnterSubscribers.Subscribe([&](BaseGameState& s) {
        // Listeners hear about other states as well, such as loading, so the address check keeps
        // the log to the recorder alone.
        if (&s == recorder.get()) log.push_back("listener.enter");
    });
    proxy->StateExitSubscribers.Subscribe([&](BaseGameState& s) {
        if (&s == recorder.get()) log.push_back("listener.exit");
    });
    Engine::Animator* machine = CreateStateMachine([&](Engine::Animator& a) { a.AddBehaviourInstance("menu", recorder); });

    Frames(1);
    EXPECT_EQ(StateName(*machine), "loading");
    Frames(1);
    ASSERT_EQ(StateName(*machine), "menu");
    // On entry the state's own hook runs before the listeners. The exit below goes the other way
    // round, so listeners always see a state that has been entered and not yet left.
    EXPECT_EQ(log, (std::vector<std::string>{"menu.OnInit", "menu.OnEnter(on)", "listener.enter"}));
    EXPECT_EQ(recorder->StateMachine(), machine);
    EXPECT_TRUE(recorder->IsOnState());

    log.clear();
    // These raises reach the recorder through subscriptions the base class makes for it; the test
    // itself subscribes the recorder to nothing.
    proxy->OnStateComplete();
    proxy->OnLevelComplete();
    proxy->OnLevelRestart();
    proxy->OnReturnToMenu();
    proxy->OnLevelFail();  // not subscribed by the base
    EXPECT_EQ(log, (std::vector<std::string>{"menu.OnStateComplete", "menu.OnLevelComplete", "menu.OnLevelRestart",
                                             "menu.OnReturnToMenu"}));

    log.clear();
    machine->SetTrigger("OnNext");
    Frames(1);
    ASSERT_EQ(StateName(*machine), "level_start");
    // The listener is told first and the hook still reads "on", so the flag drops only after both
    // calls.
    EXPECT_EQ(log, (std::vector<std::string>{"listener.exit", "menu.OnExit(on)"}));
    EXPECT_FALSE(recorder->IsOnState());
    log.clear();
    proxy->OnStateComplete();
    proxy->OnReturnToMenu();
    EXPECT_TRUE(log.empty());  // unsubscribed at exit

    // Goes back to the menu by way of play. The log was last cleared before the raises that must
    // stay silent, so the next comparison starts with the second entry.
    machine->SetTrigger("OnNext");
    Frames(1);
    machine->SetTrigger("OnMenu");
    Frames(1);
    ASSERT_EQ(StateName(*machine), "menu");
    proxy->OnStateComplete();
    // No second "menu.OnInit": the instance is set up once per machine, while each entry
    // subscribes it to the proxy's events again.
    EXPECT_EQ(log, (std::vector<std::string>{"menu.OnEnter(on)", "listener.enter", "menu.OnStateComplete"}));
}

TEST_F(GameStates, TheGraphOfTheGame) {
    config->LevelPreLoads = false;
    BuildCore();
    Engine::Animator* machine = CreateStateMachine();
    Frames(3);
    ASSERT_EQ(StateName(*machine), "menu");  // the loading state moves on at once
    // The casts check that the game's own classes sit on these two nodes, and that leaving loading
    // moved it from current to preview.
    EXPECT_NE(dynamic_cast<Gameplay::States::CustomMenuState*>(proxy->CurrentState()), nullptr);
    EXPECT_NE(dynamic_cast<Gameplay::States::CustomLoadingState*>(proxy->PreviewState()), nullptr);

    // A fail outside play changes nothing.
    proxy->OnLevelFail();
    // Several frames are run so that a wrongly accepted trigger has time to show as a change of
    // state.
    Frames(3);
    EXPECT_EQ(StateName(*machine), "menu");

    // One evaluation per step: states that move on by themselves (level start,
    // sub-level complete, revive) are seen for one frame, then pass on.
    struct Step {
        const char* trigger;  // null: the state moves on by itself
        int sublevels;        // -1: leave it
        const char* expected;
    };
    // One continuous walk: each step starts where the one before ended, so a first mismatch
    // usually drags later steps with it. It covers winning with and without sub-levels left,
    // failing with a revive, and leaving for the menu from several states.
    const Step steps[] = {
        {"OnNext", -1, "level_start"},
        {nullptr, -1, "sublevel"},
        {"OnLevelComplete", 1, "sublevel_complete"},
        {nullptr, -1, "sublevel"},
        {"OnLevelComplete", 0, "level_complete"},
        {"OnNext", -1, "level_start"},
        {nullptr, -1, "sublevel"},
        {"OnLevelFail", -1, "level_fail"},
        {"OnLevelRestart", -1, "revive"},
        {nullptr, -1, "sublevel"},
        {"OnLevelFail", -1, "level_fail"},
        {"OnMenu", -1, "menu"},
        {"OnNext", -1, "level_start"},
        {nullptr, -1, "sublevel"},
        {"OnLevelFail", -1, "level_fail"},
        {"OnNext", -1, "menu"},  // the failed level stays shown: a new attempt goes through the menu
        {"OnNext", -1, "level_start"},
        {nullptr, -1, "sublevel"},
        {"OnMenu", -1, "menu"},
        {"OnNext", -1, "level_start"},
        {nullptr, -1, "sublevel"},
        {"OnLevelComplete", 0, "level_complete"},
        {"OnMenu", -1, "menu"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.trigger ? step.trigger : "(by itself)") + " -> " + step.expected);
        // Set before the frame that evaluates the trigger, because the two are read together:
        // OnLevelComplete with 1 leads to sublevel_complete, with 0 to level_complete.
        if (step.sublevels >= 0) machine->SetInteger("sublevels", step.sublevels);
        if (step.trigger) machine->SetTrigger(step.trigger);
        Frames(1);
        EXPECT_EQ(StateName(*machine), step.expected);
    }
}

TEST_F(GameStates, LoadingScreenWaitsUntilTheLoadingStateIsLeft) {
    config->LevelPreLoads = false;
    BuildCore();
    // The class and its interface must resolve to one and the same module. The interface
    // comparison casts first, since a base pointer may have another address.
    EXPECT_EQ(core->Resolve<Main::GameCoreModule>().get(), module);
    EXPECT_EQ(core->Resolve<Main::IGameCore>().get(), static_cast<Main::IGameCore*>(module));
    EXPECT_TRUE(module->NeedWaitLoadingScreen());  // from creation
    Engine::Animator* machine = CreateStateMachine();
    Frames(1);
    EXPECT_EQ(StateName(*machine), "loading");
    EXPECT_TRUE(module->NeedWaitLoadingScreen());
    Frames(1);
    EXPECT_FALSE(module->NeedWaitLoadingScreen());
    EXPECT_EQ(Engine::Time::targetFrameRate, 30);
    // "game_complete_load" went out on leaving, with the default parameters.
    auto analytics = core->Resolve<Movra::Core::Analytics::RecordingAnalytics>();
    // Exactly one event is expected, so neither entering the loading state nor entering the menu
    // may send another.
    ASSERT_EQ(analytics->Events().size(), 1u);
    EXPECT_EQ(analytics->Events()[0].name, "game_complete_load");
    EXPECT_EQ(analytics->Events()[0].parameters.count("level_number"), 1u);
    // Destroying the machine's object takes effect during a frame, so one is run before the flag
    // is checked again.
    Engine::World::Current()->Destroy(machine->GetGameObject());
    Frames(1);
    EXPECT_FALSE(module->NeedWaitLoadingScreen());  // stays false
}

TEST_F(GameStates, SublevelIdAndDefaultParametersInAndOutsidePlay) {
    // Only "b" has several sub-levels, so the first, a middle and the last one can be told apart
    // in the cases below.
    levels->Levels = {Entry("a", {"A0"}), Entry("b", {"B0", "B1", "B2"}), Entry("c", {"C0"})};
    BuildCore();
    auto& data = user->Data();
    struct Case {
        int number, index, subLevel;
        const char* expected;
    };
    // The number counts from 1 and the index from 0, so level 2 in play is number 2 with index 1.
    // When the index no longer fits the number, as in (1, 2), the number decides and the last
    // sub-level of that level is answered: "A0".
    const Case cases[] = {
        {2, 1, 0, "B0"},   // in play: the current sub-level
        {2, 1, 1, "B1"},
        {2, 1, 9, "B2"},   // clamped
        {2, 1, -4, "B0"},  // clamped
        {2, 2, 0, "B2"},   // after a win advanced the index: the last sub-level of level 2
        {1, 2, 0, "A0"},
        {5, 4, 0, "B0"},   // past the catalogue: the default strategy gives repeat entry (4 - 3) mod 3 = "b"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        data.CurrentLevelNumber = c.number;
        data.CurrentLevelIndex.SetValue(c.index);
        data.CurrentSubLevel.SetValue(c.subLevel);
        EXPECT_EQ(module->GetSublevelId(), c.expected);
    }
    data.CurrentLevelNumber = 2;
    data.CurrentLevelIndex.SetValue(1);
    data.CurrentSubLevel.SetValue(1);
    user->SetCoinsCount(12.5);
    Movra::Core::Analytics::AnalyticsParameters given{{"level_number", 99}, {"extra", std::string("kept")}};
    // Here the defaults win: the given level_number of 99 is replaced by 2, while a key without a
    // default, such as "extra", passes through.
    auto filled = module->DefaultParameters(given);
    // std::get throws when the variant holds another type, so these lines check the stored type as
    // well as the value.
    EXPECT_EQ(std::get<int32_t>(filled.at("level_number")), 2);
    EXPECT_EQ(std::get<std::string>(filled.at("sublevel_id")), "B1");
    EXPECT_DOUBLE_EQ(std::get<double>(filled.at("coins")), 12.5);
    EXPECT_EQ(std::get<std::string>(filled.at("extra")), "kept");

    // Every event asking for defaults carries them; its own keys win.
    auto analytics = core->Resolve<Movra::Core::Analytics::IAnalytics>();
    Movra::Core::Analytics::AnalyticsParameters own{{"coins", 1.0}};
    analytics->CustomEvent("x", &own);
    // The last argument turns the defaults off, and there are no own parameters either, so this
    // event must arrive with none.
    analytics->CustomEvent("y", nullptr, Movra::Core::Analytics::AnalyticsType::Default, false);
    auto& events = std::static_pointer_cast<Movra::Core::Analytics::RecordingAnalytics>(analytics)->Events();
    // Just the two events above: no state machine exists in this test, so leaving the loading
    // state cannot add its own.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_DOUBLE_EQ(std::get<double>(events[0].parameters.at("coins")), 1.0);
    EXPECT_EQ(std::get<std::string>(events[0].parameters.at("sublevel_id")), "B1");
    EXPECT_TRUE(events[1].parameters.empty());
}

TEST_F(GameStates, InstallerBindsOneHubUnderEveryInterfaceAndAnOptionalSessionSignal) {
    BuildCore();
    // Each comparison casts the proxy to the interface in question, because with several bases
    // each may sit at a different address within the one object.
    EXPECT_EQ(core->Resolve<Gameplay::IStateComplete>().get(), static_cast<Gameplay::IStateComplete*>(proxy.get()));
    EXPECT_EQ(core->Resolve<Gameplay::ILevelResult>().get(), static_cast<Gameplay::ILevelResult*>(proxy.get()));
    EXPECT_EQ(core->Resolve<Gameplay::ILevelExit>().get(), static_cast<Gameplay::ILevelExit*>(proxy.get()));
    EXPECT_EQ(core->Resolve<Gameplay::IGameState>().get(), static_cast<Gameplay::IGameState*>(proxy.get()));
    EXPECT_EQ(core->Resolve<Gameplay::IGameStateListener>().get(),
              static_cast<Gameplay::IGameStateListener*>(proxy.get()));
    auto model = core->Resolve<Main::DataModel>();
    auto session = model->LastSessionData();
    // A session object is there from the start, before any level has been played.
    ASSERT_NE(session, nullptr);
    Engine::LogCapture log;
    // This test subscribes nobody to the signal, and firing it must still succeed without logging
    // an error.
    EXPECT_TRUE(core->Signals().Fire(*session));
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u);
    EXPECT_EQ(core->Resolve<Main::DataModel>()->LastSessionData(), session);
    // The loading state interface is the exception: it is served by LoadingStateStatus and not by
    // the proxy.
    EXPECT_EQ(core->Resolve<Gameplay::ILoadingState>().get(),
              static_cast<Gameplay::ILoadingState*>(core->Resolve<Gameplay::LoadingStateStatus>().get()));
}
