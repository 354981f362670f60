/*
 * Checks how an Event calls and drops its handlers, and how a Connection ties a registration to
 * its own life. Handlers write to a log or raise a counter, which shows which of them ran, how
 * often and in what order. A registration can end through Remove, through its Connection going
 * away or through the death of its receiver. During a dispatch, additions wait for the next raise
 * while removals count at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Event.h"

using Engine::Event;

namespace {

// Logs a call as name plus value, such as "a1". The log is borrowed and must outlive the listener;
// sharing one between listeners shows their order.
struct Listener {
    std::vector<std::string>* log;
    std::string name;
    void OnRaised(int value) { log->push_back(name + std::to_string(value)); }
    void OnOther(int value) { log->push_back(name + "other" + std::to_string(value)); }
};

}  // namespace

TEST(Event, AddingTwiceRunsTwiceAndRemovingRemovesOneRegistration) {
    std::vector<std::string> log;
    Listener a{&log, "a"};
    Event<int> event;
    event.Add(&a, &Listener::OnRaised);
    event.Add(&a, &Listener::OnRaised);
    event.Invoke(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "a1"}));

    log.clear();
    // Two equal registrations are stored and this takes out one, so the next raise logs a single
    // entry.
    event.Remove(&a, &Listener::OnRaised);
    event.Invoke(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a2"}));
}

TEST(Event, MemberBindingsHaveIdentityByObjectAndMember) {
    std::vector<std::string> log;
    Listener a{&log, "a"}, b{&log, "b"};
    Event<int> event;
    event.Add(&a, &Listener::OnRaised);
    event.Add(&b, &Listener::OnRaised);
    event.Add(&a, &Listener::OnOther);

    // b has a binding and OnOther has one, but not this pair, so nothing matches.
    event.Remove(&b, &Listener::OnOther);  // never added: nothing happens
    event.Remove(&a, &Listener::OnRaised);
    event.Invoke(3);
    EXPECT_EQ(log, (std::vector<std::string>{"b3", "aother3"}));
}

TEST(Event, AddedDuringADispatchRunsFromTheNextAndRemovedDuringADispatchStopsAtOnce) {
    std::vector<std::string> log;
    Event<> event;
    // Declared ahead of the first handler, which captures both by reference; they are filled in
    // later.
    Engine::Connection second, late;
    Engine::Connection first = event.Add([&] {
        log.push_back("first");
        // The check keeps later raises from adding the "late" handler again.
        if (!late) late = event.Add([&] { log.push_back("late"); });
        // Removed during dispatch: not called again, not even in this raise
        // (its receiver may be gone by now).
        event.Remove(second);
    });
    // Registered after the first handler, so it is still waiting for its turn when that one
    // removes it.
    second = event.Add([&] { log.push_back("second"); });

    event.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    log.clear();
    event.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "late"}));
}

TEST(Event, RemovingAnAbsentHandleOrHandlerDoesNothing) {
    int calls = 0;
    Event<> event;
    auto handle = event.Add([&] { ++calls; });
    event.Remove(Engine::Connection{});
    event.RemoveId(handle.Id() + 100);
    event.Invoke();
    event.Remove(handle);
    // The registration is already gone, so removing it a second time changes nothing.
    event.Remove(handle);
    event.Invoke();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(event.Empty());
}

TEST(Connection, DroppingOrAssigningOverAConnectionRemovesItsHandler) {
    int a = 0, b = 0;
    Event<> event;
    {
        Engine::Connection scoped = event.Add([&] { ++a; });
        event.Invoke();
    }
    event.Invoke();
    EXPECT_EQ(a, 1) << "dropped at the end of its scope";

    Engine::Connection held = event.Add([&] { ++a; });
    Engine::Connection moved = std::move(held);
    // The move leaves the source empty; only the target now owns the registration.
    EXPECT_FALSE(held.Connected());
    event.Invoke();
    EXPECT_EQ(a, 2) << "a moved connection keeps the handler";
    moved = event.Add([&] { ++b; });  // the old registration goes
    event.Invoke();
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(event.Count(), 1u);

    // Release gives up ownership, so the temporary can end with this statement and leave its
    // handler behind. Two handlers now raise b, from 1 to 3.
    event.Add([&] { ++b; }).Release();
    event.Invoke();
    EXPECT_EQ(b, 3) << "a released handler stays with the event";
}

TEST(Connection, AHandlerMayDropItsOwnOrAnotherConnectionInsideADispatch) {
    std::vector<std::string> log;
    Event<int> event;
    // Held by pointer so that the handler can destroy the Connection objects themselves in the
    // middle of the dispatch.
    auto own = std::make_unique<Engine::Connection>();
    auto other = std::make_unique<Engine::Connection>();
    *own = event.Add([&](int v) {
        log.push_back("own" + std::to_string(v));
        own.reset();    // destroys the connection that is running
        other.reset();  // and one that would run next
    });
    *other = event.Add([&](int v) { log.push_back("other" + std::to_string(v)); });
    Engine::Connection last = event.Add([&](int v) { log.push_back("last" + std::to_string(v)); });
    event.Invoke(1);
    event.Invoke(2);
    EXPECT_EQ(log, (std::vector<std::string>{"own1", "last1", "last2"}));
    EXPECT_EQ(event.Count(), 1u);
}

TEST(Connection, OutlivingItsEventIsSafe) {
    Engine::Connection connection;
    {
        Event<> event;
        connection = event.Add([] {});
        EXPECT_TRUE(connection.Connected());
    }
    // The event went first, and the connection reports that without being told.
    EXPECT_FALSE(connection.Connected());
    connection.Disconnect();  // nothing left to remove: a no-op, not a crash
}

namespace {
// Stands for an engine object: anything with a Life() whose `alive` drops.
struct Receiver {
    struct State {
        bool alive = true;
    };
    std::shared_ptr<State> life = std::make_shared<State>();
    const std::shared_ptr<State>& Life() const { return life; }
    int calls = 0;
    void OnRaised() { ++calls; }
};
}  // namespace

TEST(Event, HandlersOfADeadReceiverAreSkippedAndDropped) {
    Receiver receiver;
    int bound = 0;
    Event<> event;
    event.Add(&receiver, &Receiver::OnRaised);
    // A lambda bound to a receiver ends with it too, even though this Connection is still held.
    Engine::Connection connection = event.Add(&receiver, [&] { ++bound; });
    event.Invoke();
    // Ends only the receiver's life state. The object stays in memory, so its counter can still be
    // read below.
    receiver.life->alive = false;
    EXPECT_EQ(event.Count(), 0u) << "a dead receiver's handlers no longer count";
    event.Invoke();
    EXPECT_EQ(receiver.calls, 1);
    EXPECT_EQ(bound, 1);
}
