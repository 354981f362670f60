/*
 * Swaps the global random state on construction and back on the first Dispose, which the
 * destructor also calls.
 */
#include "framework/commands/PredictableRandom.h"

namespace Movra::Core::Commands {

PredictableRandom::PredictableRandom(int seed) : m_saved(Engine::Random::GetState()) {
    Engine::Random::InitState(seed);
}

PredictableRandom::~PredictableRandom() { Dispose(); }

void PredictableRandom::Dispose() {
    // Otherwise the destructor would rewind draws made after an explicit Dispose.
    if (m_disposed) return;
    m_disposed = true;
    Engine::Random::SetState(m_saved);
}

}  // namespace Movra::Core::Commands
