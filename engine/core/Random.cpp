/*
 * Produces random numbers from one shared 128-bit state. Every draw goes through NextUInt, which
 * advances that state, so each call affects all later results whatever function makes it. Seeding
 * expands 32 bits into the four state words, and GetState with SetState saves and replays a
 * position in the sequence.
 */
#include "engine/core/Random.h"

#include <chrono>
#include <cmath>

#include "engine/core/Log.h"

namespace Engine {

namespace {

// k must stay within 1..31, since a shift by 32 is undefined.
uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

// splitmix32 spreads one seed over the four state words (and never yields all zeros in a row).
uint32_t SplitMix(uint32_t& x) {
    // x is a reference, so successive calls continue from the advanced seed and give different
    // words.
    uint32_t z = (x += 0x9E3779B9u);
    z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
    z = (z ^ (z >> 13)) * 0xC2B2AE35u;
    return z ^ (z >> 16);
}

Random::State FromSeed(uint32_t seed) {
    Random::State s;
    s.s0 = SplitMix(seed);
    s.s1 = SplitMix(seed);
    s.s2 = SplitMix(seed);
    s.s3 = SplitMix(seed);
    // The all-zero state maps to itself and would produce zeros forever.
    if (s.s0 == 0 && s.s1 == 0 && s.s2 == 0 && s.s3 == 0) s.s0 = 1;
    return s;
}

Random::State ClockSeeded() {
    auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    return FromSeed(static_cast<uint32_t>(ticks) ^ static_cast<uint32_t>(static_cast<uint64_t>(ticks) >> 32));
}

}  // namespace

Random::State Random::s_state = ClockSeeded();

void Random::InitState(int seed) { s_state = FromSeed(static_cast<uint32_t>(seed)); }

Random::State Random::GetState() { return s_state; }

void Random::SetState(const State& state) {
    if (state == State{}) {
        Log::Error("Random state of all zeros refused; keeping the current state");
        return;
    }
    s_state = state;
}

uint32_t Random::NextUInt() {
    State& s = s_state;
    const uint32_t result = Rotl(s.s1 * 5u, 7) * 9u;
    // Saved before s1 changes below; the order of these updates defines the sequence.
    const uint32_t t = s.s1 << 9;
    s.s2 ^= s.s0;
    s.s3 ^= s.s1;
    s.s1 ^= s.s2;
    s.s0 ^= s.s3;
    s.s2 ^= t;
    s.s3 = Rotl(s.s3, 11);
    return result;
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    // Widening first keeps INT_MIN to INT_MAX from overflowing.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
    // Multiply-shift with rejection: unbiased and the same everywhere.
    const uint64_t threshold = (0x100000000ull - span) % span;
    uint64_t product;
    do {
        // The high 32 bits are the result and the low ones decide rejection. For a span of 6 the
        // threshold is 2^32 mod 6 = 4, so low parts 0 to 3 are redrawn; powers of two never
        // redraw.
        product = static_cast<uint64_t>(NextUInt()) * span;
    } while ((product & 0xFFFFFFFFull) < threshold);
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(product >> 32));
}

float Random::Value() {
    // 24 random bits over 2^24 - 1 steps, so both 0 and 1 can come out.
    return static_cast<float>(NextUInt() >> 8) * (1.0f / 16777215.0f);
}

float Random::Range(float min, float maxInclusive) {
    const float t = Value();
    return min + (maxInclusive - min) * t;
}

Vector3 Random::InsideUnitSphere() {
    for (;;) {
        Vector3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        // Points in the cube's corners are redrawn, which keeps the density even. The number of
        // draws therefore varies per call.
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Vector3 Random::OnUnitSphere() {
    for (;;) {
        Vector3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        float d = glm::dot(p, p);
        // The lower bound avoids dividing by a length near zero.
        if (d <= 1.0f && d > 1e-4f) return p / std::sqrt(d);
    }
}

Vector2 Random::InsideUnitCircle() {
    for (;;) {
        Vector2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

}  // namespace Engine
