/*
 * Checks that a PredictableRandom scope seeds the shared generator and restores its earlier state
 * on Dispose, at the end of a block or when an exception unwinds. The generator is global, so each
 * test sets its own seed first.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/core/Random.h"
#include "framework/commands/PredictableRandom.h"

using Engine::Random;
using Movra::Core::Commands::PredictableRandom;

namespace {
std::vector<int> Draws(int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) out.push_back(Random::Range(0, 1000));
    return out;
}
}  // namespace

TEST(PredictableRandom, SameSeedSameDrawAndTheOuterSequenceIsUntouched) {
    Random::InitState(7);
    const std::vector<int> undisturbed = Draws(6);

    // Starts again from seed 7: three draws before the scopes and three after Dispose must equal
    // the six undisturbed ones.
    Random::InitState(7);
    std::vector<int> outer = Draws(3);
    std::vector<int> first, second;
    {
        PredictableRandom scope(42);
        first = Draws(4);
    }
    {
        PredictableRandom scope(42);
        second = Draws(4);
        scope.Dispose();
        scope.Dispose();  // once only: a second restore must not rewind again
        // Drawn after Dispose but inside the block, so these numbers already belong to the outer
        // sequence.
        const std::vector<int> afterDispose = Draws(3);
        outer.insert(outer.end(), afterDispose.begin(), afterDispose.end());
    }
    EXPECT_EQ(first, second);
    EXPECT_EQ(outer, undisturbed);
}

TEST(PredictableRandom, RestoresTheStateWhenAnExceptionUnwinds) {
    Random::InitState(3);
    const Random::State before = Random::GetState();
    try {
        PredictableRandom scope(99);
        // Moves the generator on, so the check below compares against a state that really changed.
        Random::Value();
        throw std::runtime_error("draw failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Random::GetState(), before);
}

TEST(PredictableRandom, NestedScopesUnwindInOrder) {
    Random::InitState(5);
    const Random::State start = Random::GetState();
    {
        PredictableRandom outer(1);
        const Random::State inOuter = Random::GetState();
        {
            PredictableRandom inner(2);
            Random::Value();
        }
        EXPECT_EQ(Random::GetState(), inOuter);
    }
    EXPECT_EQ(Random::GetState(), start);
}
