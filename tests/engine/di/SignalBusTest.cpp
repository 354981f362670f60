/*
 * Checks the typed signal bus, alone and as part of nested containers. A signal type is declared
 * first, then handlers subscribe, and Fire passes them the record by reference and returns whether
 * the call was valid. Misuse shows up as a false result plus a logged error, which a LogCapture
 * collects for comparison. The last test joins the buses of a parent and a child container and
 * checks which declarations and subscribers each can see.
 */
#include "engine/di/SignalBus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/di/Container.h"

namespace {

using Engine::LogCapture;
using Engine::LogLevel;
using Engine::DI::SignalBus;
using Engine::DI::SignalSubscribers;

struct SessionArgs {
    bool isWin = false;
    std::vector<std::string> widgets;
};
// Adds nothing to its base on purpose: only the type differs, which is what the exact-type test
// needs.
struct DerivedArgs : SessionArgs {};
struct ShowPanelSignal {
    std::string panel;
};

struct Listener {
    // Takes the record by a mutable reference, so what it adds is visible to whoever fired the
    // signal.
    void OnSession(SessionArgs& args) { args.widgets.push_back("listener"); }
};

// Two ways to subscribe are mixed here: a lambda, removed through its handle, and a member
// function, removed by naming the same object and method again.
TEST(SignalBusTest, HandlersWriteIntoTheFiredRecordInSubscriptionOrder) {
    SignalBus bus;
    bus.DeclareSignal<SessionArgs>();
    Listener listener;
    auto handle = bus.Subscribe<SessionArgs>([](SessionArgs& args) { args.widgets.push_back("money"); });
    EXPECT_TRUE(bus.Subscribe(&listener, &Listener::OnSession));
    SessionArgs record;
    EXPECT_TRUE(bus.Fire(record));
    EXPECT_EQ(record.widgets, (std::vector<std::string>{"money", "listener"}));

    bus.Unsubscribe<SessionArgs>(handle);
    bus.Unsubscribe(&listener, &Listener::OnSession);
    bus.Unsubscribe(&listener, &Listener::OnSession);  // absent: nothing happens
    EXPECT_EQ(bus.SubscriberCount<SessionArgs>(), 0u);
}

TEST(SignalBusTest, DispatchIsByExactTypeOnASnapshot) {
    SignalBus bus;
    bus.DeclareSignal<SessionArgs>(SignalSubscribers::Optional);
    // Optional lets a fire without subscribers succeed, so the true result below does not hide a
    // handler that was called by mistake.
    bus.DeclareSignal<DerivedArgs>(SignalSubscribers::Optional);
    int calls = 0;
    Engine::EventHandle second;
    bus.Subscribe<SessionArgs>([&](SessionArgs&) {
        ++calls;
        // Added during the fire: runs from the next fire on.
        if (!second) second = bus.Subscribe<SessionArgs>([&](SessionArgs&) { calls += 10; });
    }).Release();
    EXPECT_TRUE(bus.Fire<DerivedArgs>());
    EXPECT_EQ(calls, 0);  // a derived signal is a different signal
    EXPECT_TRUE(bus.Fire<SessionArgs>());
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(bus.Fire(SessionArgs{}));
    // The first fire added 1. The second runs both handlers, 1 + 1 + 10 = 12; the check on second
    // keeps the outer handler from subscribing another one.
    EXPECT_EQ(calls, 12);
}

TEST(SignalBusTest, MisuseIsLoggedAndReported) {
    struct Case {
        const char* name;
        bool declare;
        SignalSubscribers subscribers;
        bool expectedResult;
        std::string expectedError;
    } cases[] = {
        {"undeclared", false, SignalSubscribers::Required, false,
         "Fired undeclared signal '(anonymous namespace)::ShowPanelSignal': declare it with DeclareSignal first"},
        {"required without subscriber", true, SignalSubscribers::Required, false,
         "Fired signal '(anonymous namespace)::ShowPanelSignal' with no subscriber, but its declaration requires one"},
        {"optional without subscriber", true, SignalSubscribers::Optional, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture and bus for each case, so an error from one row cannot be counted in the
        // next.
        LogCapture log;
        SignalBus bus;
        if (c.declare) bus.DeclareSignal<ShowPanelSignal>(c.subscribers);
        EXPECT_EQ(bus.Fire(ShowPanelSignal{"menu"}), c.expectedResult);
        if (c.expectedError.empty())
            EXPECT_EQ(log.Count(LogLevel::Error), 0u);
        else
            EXPECT_EQ(log.Messages(LogLevel::Error), std::vector<std::string>{c.expectedError});
    }
    LogCapture log;
    SignalBus bus;
    // A refused subscription returns a handle that tests false, and the error is logged at once,
    // not at the first fire.
    EXPECT_FALSE(bus.Subscribe<ShowPanelSignal>([](ShowPanelSignal&) {}));
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "Subscribed to undeclared signal '(anonymous namespace)::ShowPanelSignal': declare it "
                             "with DeclareSignal first"));
}

TEST(SignalBusTest, SubContainerBusSeesParentDeclarationsAndCleansUp) {
    Engine::DI::Container app("App");
    app.DeclareSignal<ShowPanelSignal>();
    std::vector<std::string> seen;
    app.Signals().Subscribe<ShowPanelSignal>([&](ShowPanelSignal& s) { seen.push_back("app:" + s.panel); }).Release();
    // Declared outside the block so that it outlives the module's bus, which holds a subscription
    // to it.
    Listener listener;
    {
        auto module = app.CreateSubContainer("Module");
        auto& bus = module->Signals();
        EXPECT_TRUE(bus.IsDeclared<ShowPanelSignal>());
        bus.Subscribe<ShowPanelSignal>([&](ShowPanelSignal& s) { seen.push_back("module:" + s.panel); }).Release();
        module->DeclareSignal<SessionArgs>();
        bus.Subscribe(&listener, &Listener::OnSession);
        // Both buses' handlers run whichever side fires, the parent's first: "app:shop" comes
        // before "module:shop".
        EXPECT_TRUE(bus.Fire(ShowPanelSignal{"shop"}));      // the child fires the parent's signal
        EXPECT_TRUE(app.Signals().Fire(ShowPanelSignal{"menu"}));  // the parent reaches child subscribers
        EXPECT_FALSE(app.Signals().IsDeclared<SessionArgs>());    // declarations do not leak upward
    }
    // The module's subscription died with it; the parent never calls into it.
    EXPECT_TRUE(app.Signals().Fire(ShowPanelSignal{"win"}));
    EXPECT_EQ(seen, (std::vector<std::string>{"app:shop", "module:shop", "app:menu", "module:menu", "app:win"}));
}

}  // namespace
