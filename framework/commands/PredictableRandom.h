#pragma once

#include "engine/core/Random.h"

namespace Movra::Core::Commands {

// Makes the random draws inside its lifetime reproducible: it saves the global
// random state and re-seeds it; disposing (or destruction, also during stack
// unwinding) puts the saved state back, so the rest of the program's random
// sequence is unaffected.
class PredictableRandom {
public:
    explicit PredictableRandom(int seed);
    ~PredictableRandom();
    PredictableRandom(const PredictableRandom&) = delete;
    PredictableRandom& operator=(const PredictableRandom&) = delete;

    // Restores the saved state; later calls do nothing.
    void Dispose();
    bool IsDisposed() const { return m_disposed; }

private:
    Engine::Random::State m_saved;
    bool m_disposed = false;
};

}  // namespace Movra::Core::Commands
