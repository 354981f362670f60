#pragma once

#include <memory>

#include "framework/commands/MacroCommandType.h"
#include "framework/commands/ParallelCommand.h"
#include "framework/commands/SequenceCommand.h"

namespace Movra::Core::Commands {

// Holds one factory per kind of macro command.
class CustomMacroCommandsFactory {
public:
    // Null factories fall back to the stock ones.
    explicit CustomMacroCommandsFactory(std::shared_ptr<SequenceCommand::Factory> sequenceFactory = nullptr,
                                        std::shared_ptr<ParallelCommand::Factory> parallelFactory = nullptr);
    virtual ~CustomMacroCommandsFactory() = default;

    // A new sequence or parallel group; none for any other value.
    virtual std::shared_ptr<MacroCommand> Create(MacroCommandType type);

private:
    std::shared_ptr<SequenceCommand::Factory> m_sequenceFactory;
    std::shared_ptr<ParallelCommand::Factory> m_parallelFactory;
};

// What callers ask for a macro command of a given type.
class MacroCommandsFactory {
public:
    explicit MacroCommandsFactory(std::shared_ptr<CustomMacroCommandsFactory> factory = nullptr);

    std::shared_ptr<MacroCommand> Create(MacroCommandType type) { return m_factory->Create(type); }

private:
    std::shared_ptr<CustomMacroCommandsFactory> m_factory;
};

}  // namespace Movra::Core::Commands
