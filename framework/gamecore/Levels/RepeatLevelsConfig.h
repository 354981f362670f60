#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/di/Lifecycle.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/ConfigAsset.h"
#include "framework/gamecore/Levels/LevelsConfig.h"

namespace Movra::GameCore::Levels {

// How level indexes past the authored entries map onto the repeat list (the
// entries with RepeatLevel set). `levels` is the whole catalogue, and `level`
// is at least its size; the repeat list is never empty here.
class RepeatLevelsConfig : public Engine::ConfigAsset, public Engine::DI::IInjectable {
public:
    virtual LevelConfig GetRepeatLevel(int level, const std::vector<LevelConfig>& levels) = 0;
    void Inject(Engine::DI::Container& container) override { (void)container; }
};

// Repeat entry (level - n) mod c, then the first entry of the whole list with its LevelId.
class RepeatQueueLevelsConfig final : public RepeatLevelsConfig {
public:
    LevelConfig GetRepeatLevel(int level, const std::vector<LevelConfig>& levels) override;
};

// A uniform pick seeded with the level index: the same index, the same entry; nothing stored.
class RepeatRandomLevelsConfig final : public RepeatLevelsConfig {
public:
    LevelConfig GetRepeatLevel(int level, const std::vector<LevelConfig>& levels) override;
};

// The memory of a drawing strategy in the settings store.
struct RepeatMemoryKeys {
    const char* queue;             // remaining positions, "3,0,2"
    const char* lastPosition;      // position drawn for the last level that drew
    const char* lastLevel;         // that level index (-1: none yet)
    const char* previousPosition;  // the position drawn before it
};

// Base of the strategies that draw positions from a stored queue, so an index
// keeps its entry across runs, asking again for the previous index gives the
// level played there, and picks do not repeat too soon.
class RepeatDrawLevelsConfig : public RepeatLevelsConfig {
public:
    void Inject(Engine::DI::Container& container) override;
    // The store the memory lives in (the container's, or one given by hand).
    void SetStore(std::shared_ptr<Engine::Platform::ISettingsStore> store) { m_store = std::move(store); }

    LevelConfig GetRepeatLevel(int level, const std::vector<LevelConfig>& levels) final;

    std::vector<int> LoadQueue() const;

protected:
    RepeatDrawLevelsConfig(RepeatMemoryKeys keys, bool singleEntryPlaysAtOnce)
        : m_keys(keys), m_singleEntryPlaysAtOnce(singleEntryPlaysAtOnce) {}

    // Draws a position for `level` (a new index), storing the memory; the
    // answer is below `count`.
    virtual int Draw(int level, int count) = 0;

    Engine::Platform::ISettingsStore& Store();
    void StoreQueue(const std::vector<int>& queue);
    // Previous = the old last position, last = position, last level = level.
    void StoreDraw(int level, int position);

    RepeatMemoryKeys m_keys;

private:
    bool m_singleEntryPlaysAtOnce;  // a one-entry catalogue answers it without touching the memory
    std::shared_ptr<Engine::Platform::ISettingsStore> m_store;
};

// Each cycle plays the first half of the repeat list (shuffled) before the second half (shuffled).
class RepeatRandomHalfLevelsConfig final : public RepeatDrawLevelsConfig {
public:
    RepeatRandomHalfLevelsConfig();
    static constexpr RepeatMemoryKeys Keys{"rrhlc.rlik", "rrhlc.rlli", "rrhlc.rlll", "rrhlc.rlpi"};

protected:
    int Draw(int level, int count) override;
};

// Each cycle plays every repeat entry once, shuffled; a cycle never begins
// with the entry that ended the previous one.
class RepeatRandomUniqueLevelsConfig final : public RepeatDrawLevelsConfig {
public:
    RepeatRandomUniqueLevelsConfig();
    static constexpr RepeatMemoryKeys Keys{"rrulc.rlik", "rrulc.rlli", "rrulc.rlll", "rrulc.rlpi"};

protected:
    int Draw(int level, int count) override;
};

// The positions in a fixed order for the seed: each element gets the seeded
// generator's next non-negative integer as its key, then a stable sort by key.
void Shuffle(std::vector<int>& positions, int seed);

}  // namespace Movra::GameCore::Levels
