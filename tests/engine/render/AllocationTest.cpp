// This program replaces the global allocator to count heap allocations.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/TextKey.h"
#include "tests/support/CountingAllocator.h"

namespace {

TEST(RenderAllocation, TheCounterSeesAllocations) {
    const long before = TestSupport::HeapAllocations();
    TestSupport::AllocateTwiceOutOfSight();
    EXPECT_EQ(TestSupport::HeapAllocations() - before, 2);
}

// The UI pass looks up every drawn text each frame: a hit copies nothing, and
// size, alignment and text each tell entries apart.
TEST(RenderAllocation, TextCacheLookupsAllocateNothingAndTellEntriesApart) {
    Engine::TextMap<int> texts;
    const std::string longText = "Best distance: 123.4 m, a text longer than any small-string buffer";
    texts.emplace(Engine::TextKey({longText, 32, 'L'}), 1);
    texts.emplace(Engine::TextKey({longText, 32, 'C'}), 2);
    texts.emplace(Engine::TextKey({longText, 33, 'L'}), 3);
    texts.emplace(Engine::TextKey({"12", 32, 'L'}), 4);

    const long before = TestSupport::HeapAllocations();
    int found[5] = {};
    const Engine::TextKeyView lookups[5] = {
        {longText, 32, 'L'}, {longText, 32, 'C'}, {longText, 33, 'L'}, {"12", 32, 'L'}, {"12", 32, 'R'}};
    for (int frame = 0; frame < 3; ++frame)
        for (int i = 0; i < 5; ++i) {
            auto it = texts.find(lookups[i]);
            found[i] = it == texts.end() ? 0 : it->second;
        }
    EXPECT_EQ(TestSupport::HeapAllocations() - before, 0);
    EXPECT_EQ(found[0], 1);
    EXPECT_EQ(found[1], 2);
    EXPECT_EQ(found[2], 3);
    EXPECT_EQ(found[3], 4);
    EXPECT_EQ(found[4], 0) << "another alignment is another texture";
}

}  // namespace
