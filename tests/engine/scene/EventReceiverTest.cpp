#include <gtest/gtest.h>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "tests/engine/scene/SceneFixture.h"

namespace {

struct Listener : Engine::Component {
    int* calls = nullptr;
    explicit Listener(int* c) : calls(c) {}
    void OnRaised() { ++*calls; }
};

using EventReceivers = TestSupport::SceneFixture;

// A component that forgot to unsubscribe is the classic use-after-free: the
// event must never call into it once it is destroyed, whichever way it went.
TEST_F(EventReceivers, AHandlerOfADestroyedObjectIsNeverCalled) {
    struct Case {
        const char* name;
        bool immediate;
    };
    for (const Case& c : {Case{"Destroy at the end of the frame", false}, Case{"DestroyImmediate", true}}) {
        SCOPED_TRACE(c.name);
        int member = 0, bound = 0;
        Engine::Event<> event;
        Engine::GameObject* object = Engine::GameObject::Create("Listener");
        auto* listener = object->AddComponent<Listener>(&member);
        event.Add(listener, &Listener::OnRaised);
        Engine::Connection connection = event.Add(listener, [&bound, listener] { bound += listener->calls ? 1 : 0; });
        event.Invoke();
        if (c.immediate) world.DestroyImmediate(object);
        else {
            world.Destroy(object);
            Frames(1);
        }
        event.Invoke();  // ASan reports a call into the freed component
        EXPECT_EQ(member, 1);
        EXPECT_EQ(bound, 1);
        EXPECT_TRUE(event.Empty());
    }
}

// A handler that destroys another receiver during the dispatch: the other is
// not called afterwards in the same dispatch.
TEST_F(EventReceivers, AReceiverDestroyedDuringADispatchIsNotCalledLaterInIt) {
    int calls = 0;
    Engine::Event<> event;
    Engine::GameObject* victim = Engine::GameObject::Create("Victim");
    auto* listener = victim->AddComponent<Listener>(&calls);
    Engine::Connection killer = event.Add([&] { world.DestroyImmediate(victim); });
    event.Add(listener, &Listener::OnRaised);
    event.Invoke();
    EXPECT_EQ(calls, 0);
}

}  // namespace
