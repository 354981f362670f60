/*
 * Selects whether CustomMacroCommandsFactory creates a sequence or a parallel group.
 */
#pragma once

namespace Movra::Core::Commands {

enum class MacroCommandType {
    Sequence = 0,
    Parallel = 1,
};

}  // namespace Movra::Core::Commands
