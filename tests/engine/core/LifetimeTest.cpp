/*
 * Checks that a callback guarded by a Lifetime runs only while that owner lives, and that a
 * Watcher sees its end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/core/Lifetime.h"

namespace {

TEST(Lifetime, GuardedCallbacksRunWhileTheOwnerLivesAndNeverAfter) {
    int calls = 0;
    std::function<void(int)> callback;
    Engine::Lifetime::Watcher watcher;
    {
        auto owner = std::make_unique<Engine::Lifetime>();
        callback = owner->Guard([&](int v) { calls += v; });
        watcher = owner->Watch();
        callback(2);
        EXPECT_TRUE(watcher.Alive());
        Engine::Lifetime copy = *owner;  // a copy has a life of its own
        copy.End();
        callback(3);
    }
    callback(100);
    // 2 + 3: the call with 100 comes after the owner is gone.
    EXPECT_EQ(calls, 5);
    EXPECT_FALSE(watcher.Alive());
}

}  // namespace
