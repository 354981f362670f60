#include "game/autoplay/StandSearch.h"

#include <random>

namespace Game::Autoplay {

namespace {

// mt19937's output is fixed by the standard; the library's distributions are
// not, so the floats are made here.
float Uniform(std::mt19937& rng, float low, float high) {
    return low + (high - low) * static_cast<float>(rng() >> 8) / static_cast<float>(1u << 24);
}

float Round(float v) { return static_cast<float>(static_cast<int>(v * 100.0f + 0.5f)) / 100.0f; }

}  // namespace

StandSearch::StandSearch(uint32_t seed, int randomChoices) {
    // What the hero's settings suggest first: a full charge flips once and
    // lands on the feet; a half charge needs the air hold to come round.
    m_choices = {{0.2f, 1.0f, 0.0f}, {0.2f, 0.5f, 0.6f}, {0.2f, 0.75f, 0.4f}, {0.2f, 1.0f, 0.35f},
                 {0.2f, 0.3f, 0.7f}};
    std::mt19937 rng(seed);
    for (int i = 0; i < randomChoices; ++i) {
        JumpChoice c;
        c.wait = Round(Uniform(rng, 0.0f, 2.0f));
        c.hold = Round(Uniform(rng, 0.25f, 1.0f));
        c.airHold = (rng() & 1u) ? Round(Uniform(rng, 0.3f, 0.8f)) : 0.0f;
        m_choices.push_back(c);
    }
}

const JumpChoice& StandSearch::Choose(const std::string& platform) { return m_choices[m_next[platform]]; }

void StandSearch::Report(const std::string& platform, bool movedOn) {
    int& next = m_next[platform];
    if (!movedOn) next = (next + 1) % static_cast<int>(m_choices.size());
}

int StandSearch::Current(const std::string& platform) const {
    auto it = m_next.find(platform);
    return it == m_next.end() ? 0 : it->second;
}

}  // namespace Game::Autoplay
