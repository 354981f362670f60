/*
 * Strategies that choose a repeat entry once the authored levels are used up. The queue and random
 * ones compute the position from the level index and list sizes alone. The drawing ones share a
 * base that keeps the last two positions and a queue of upcoming ones in the settings store; it
 * answers remembered levels itself and calls the subclass's Draw for the rest. They expect at
 * least one repeat entry, which LevelsConfig checks before calling.
 */
#include "framework/gamecore/Levels/RepeatLevelsConfig.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/di/Container.h"
#include "framework/commands/PredictableRandom.h"

namespace Movra::GameCore::Levels {

namespace {

// SplitMix64: a small seeded generator of our own, the same sequence everywhere.
class SeededGenerator {
public:
    explicit SeededGenerator(int seed) : m_state(static_cast<uint64_t>(static_cast<int64_t>(seed))) {}
    int NextNonNegative() {
        // The unsigned state wraps on overflow by definition, so the sequence does not depend on
        // the platform.
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // Keeping the top 31 bits makes the value fit a non-negative int.
        return static_cast<int>(z >> 33);  // 31 bits
    }

private:
    uint64_t m_state;
};

// The range is half-open: Positions(3, 5) gives 3 and 4, and equal bounds give an empty list.
std::vector<int> Positions(int from, int to) {
    std::vector<int> out;
    for (int i = from; i < to; ++i) out.push_back(i);
    return out;
}

}  // namespace

// Gives every element a random key and sorts by key, so the same seed and input order give the
// same result.
void Shuffle(std::vector<int>& positions, int seed) {
    SeededGenerator generator(seed);
    std::vector<std::pair<int, int>> keyed;  // (key, element)
    keyed.reserve(positions.size());
    for (int element : positions) keyed.emplace_back(generator.NextNonNegative(), element);
    // Only keys are compared; the stable sort keeps elements with equal keys in input order, so
    // ties do not depend on the library's sort.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i) positions[i] = keyed[i].second;
}

// ---- stateless strategies -------------------------------------------------------

LevelConfig RepeatQueueLevelsConfig::GetRepeatLevel(int level, const std::vector<LevelConfig>& levels) {
    auto repeat = RepeatList(levels);
    const int n = static_cast<int>(levels.size());
    const int c = static_cast<int>(repeat.size());
    // With 4 entries of which 2 repeat, level 4 gives position 0, level 5 gives 1 and level 6
    // gives 0 again.
    const LevelConfig& picked = *repeat[static_cast<size_t>(((level - n) % c + c) % c)];
    for (const auto& entry : levels)
        if (entry.LevelId == picked.LevelId) return entry;
    return picked;
}

LevelConfig RepeatRandomLevelsConfig::GetRepeatLevel(int level, const std::vector<LevelConfig>& levels) {
    auto repeat = RepeatList(levels);
    int position = 0;
    {
        Core::Commands::PredictableRandom seeded(level);  // the global generator is put back after
        position = Engine::Random::Range(0, static_cast<int>(repeat.size()));
    }
    return *repeat[static_cast<size_t>(position)];
}

// ---- drawing strategies ---------------------------------------------------------

void RepeatDrawLevelsConfig::Inject(Engine::DI::Container& container) {
    // A store that is already set is kept.
    if (!m_store) m_store = container.TryResolve<Engine::Platform::ISettingsStore>();
}

Engine::Platform::ISettingsStore& RepeatDrawLevelsConfig::Store() {
    if (!m_store) {
        Engine::Log::Error("{}: no settings store was injected; the repeat levels are remembered for this run only",
                           DisplayName().empty() ? ConfigType() : DisplayName());
        // Keeping the substitute store means later draws find what earlier ones saved, and the
        // error is logged once.
        m_store = Engine::Platform::CreateMemorySettingsStore();
    }
    return *m_store;
}

// Reads the comma-separated queue and skips tokens that are not whole non-negative numbers:
// "3,x,-1,0" gives 3 and 0. No store or an empty text gives an empty queue, which makes Draw start
// a new cycle.
std::vector<int> RepeatDrawLevelsConfig::LoadQueue() const {
    std::vector<int> queue;
    if (!m_store) return queue;
    const std::string text = m_store->GetString(m_keys.queue, "");
    std::string_view rest = text;
    while (!rest.empty()) {
        size_t comma = rest.find(',');
        std::string_view token = rest.substr(0, comma);
        int value = -1;
        auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
        // The end check rejects a token with trailing characters such as "4a", which from_chars
        // alone would accept as 4.
        if (ec == std::errc() && end == token.data() + token.size() && value >= 0) queue.push_back(value);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return queue;
}

void RepeatDrawLevelsConfig::StoreQueue(const std::vector<int>& queue) {
    std::string text;
    for (size_t i = 0; i < queue.size(); ++i) {
        if (i) text += ',';
        text += std::to_string(queue[i]);
    }
    Store().SetString(m_keys.queue, text);
}

void RepeatDrawLevelsConfig::StoreDraw(int level, int position) {
    auto& store = Store();
    // The old last position has to move to previous before the next line overwrites it.
    store.SetInt(m_keys.previousPosition, store.GetInt(m_keys.lastPosition, 0));
    store.SetInt(m_keys.lastPosition, position);
    store.SetInt(m_keys.lastLevel, level);
}

// Asking again for a level must not draw again. If the last draw was for level 12, then 12 returns
// the last position, any lower level the previous one, and 13 draws anew. With nothing stored the
// last level reads as -1, so level 0 and up draw.
LevelConfig RepeatDrawLevelsConfig::GetRepeatLevel(int level, const std::vector<LevelConfig>& levels) {
    if (m_singleEntryPlaysAtOnce && levels.size() == 1) return levels.front();
    auto repeat = RepeatList(levels);
    const int count = static_cast<int>(repeat.size());
    auto& store = Store();
    const int lastLevel = store.GetInt(m_keys.lastLevel, -1);
    int position = -1;
    if (level == lastLevel) position = store.GetInt(m_keys.lastPosition, 0);
    else if (level < lastLevel) position = store.GetInt(m_keys.previousPosition, 0);
    // A position remembered from a longer repeat list: draw anew.
    if (position < 0 || position >= count) position = Draw(level, count);
    return *repeat[static_cast<size_t>(position)];
}

RepeatRandomHalfLevelsConfig::RepeatRandomHalfLevelsConfig() : RepeatDrawLevelsConfig(Keys, true) {}

// Plays a cycle in two shuffled halves, so positions of the first half come before those of the
// second. Each pass takes one position off the stored queue, and one beyond the current repeat
// list leads to another pass.
int RepeatRandomHalfLevelsConfig::Draw(int level, int count) {
    for (int attempt = 0; attempt <= 50; ++attempt) {
        std::vector<int> queue = LoadQueue();
        if (queue.empty() || attempt == 50) {  // after 50 stale positions, start from a fresh cycle
            // An odd count puts the extra position in the first half: 5 gives positions 0 to 2,
            // then 3 and 4.
            const int half = count < 2 ? 1 : (count + 1) / 2;
            std::vector<int> first = Positions(0, half), second = Positions(half, count);
            Shuffle(first, level);
            Shuffle(second, level);
            queue = first;
            queue.insert(queue.end(), second.begin(), second.end());
        }
        const int position = queue.front();
        queue.erase(queue.begin());
        StoreDraw(level, position);
        // Saving the shortened queue on every pass is what removes stale positions, because the
        // next pass loads it again.
        StoreQueue(queue);
        if (position < count) return position;
    }
    return 0;  // not reached: a fresh cycle holds only valid positions
}

RepeatRandomUniqueLevelsConfig::RepeatRandomUniqueLevelsConfig() : RepeatDrawLevelsConfig(Keys, false) {}

// Plays every position of a shuffled cycle before starting the next, with the rest of the cycle
// kept in the store between draws.
int RepeatRandomUniqueLevelsConfig::Draw(int level, int count) {
    std::vector<int> queue = LoadQueue();
    // Positions left over from a longer repeat list are dropped.
    std::erase_if(queue, [count](int p) { return p >= count; });
    if (queue.empty()) {
        queue = Positions(0, count);
        Shuffle(queue, level);
    }
    int position = queue.front();
    queue.erase(queue.begin());
    // Avoids playing the same position twice in a row where two cycles meet: with last position 2
    // and a new queue 2,0,1, it plays 0 and leaves 1,2. A position with nothing else queued is
    // played regardless, as with a single repeat entry. The comparison has to come before
    // StoreDraw, which replaces the last position.
    if (!queue.empty() && position == Store().GetInt(m_keys.lastPosition, 0)) {
        queue.push_back(position);
        position = queue.front();
        queue.erase(queue.begin());
    }
    StoreDraw(level, position);
    StoreQueue(queue);
    return position;
}

}  // namespace Movra::GameCore::Levels
