#pragma once

#include <cstdint>

namespace Movra::GameCore::Gameplay {

// Bounces of the current level's trampoline finale (read by the result screen).
struct TrampolineJumpCounter {
    static inline int32_t JumpCount = 0;
};

}  // namespace Movra::GameCore::Gameplay
