#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Event.h"

using Engine::Event;

namespace {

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

    event.Remove(&b, &Listener::OnOther);  // never added: nothing happens
    event.Remove(&a, &Listener::OnRaised);
    event.Invoke(3);
    EXPECT_EQ(log, (std::vector<std::string>{"b3", "aother3"}));
}

TEST(Event, DispatchRunsOnASnapshot) {
    std::vector<std::string> log;
    Event<> event;
    Engine::EventHandle second;
    event.Add([&] {
        log.push_back("first");
        // Subscribed during dispatch: runs from the next raise on.
        event.Add([&] { log.push_back("late"); });
        // Removed during dispatch: still runs in this raise.
        event.Remove(second);
    });
    second = event.Add([&] { log.push_back("second"); });

    event.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    log.clear();
    event.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "late"}));
}

TEST(Event, RemovingAnAbsentHandleOrHandlerDoesNothing) {
    int calls = 0;
    Event<> event;
    auto handle = event.Add([&] { ++calls; });
    event.Remove(Engine::EventHandle{});
    event.Remove(Engine::EventHandle{handle.id + 100});
    event.Invoke();
    event.Remove(handle);
    event.Remove(handle);
    event.Invoke();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(event.Empty());
}
