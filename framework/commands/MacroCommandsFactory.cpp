/*
 * Turns a MacroCommandType into a macro command in two steps: MacroCommandsFactory forwards the
 * request to its CustomMacroCommandsFactory, which picks the factory for that kind. The
 * constructors replace null arguments with defaults, so Create can call through the stored
 * pointers without a check.
 */
#include "framework/commands/MacroCommandsFactory.h"

#include "engine/core/Log.h"

namespace Movra::Core::Commands {

CustomMacroCommandsFactory::CustomMacroCommandsFactory(std::shared_ptr<SequenceCommand::Factory> sequenceFactory,
                                                       std::shared_ptr<ParallelCommand::Factory> parallelFactory)
    : m_sequenceFactory(sequenceFactory ? std::move(sequenceFactory) : std::make_shared<SequenceCommand::Factory>()),
      m_parallelFactory(parallelFactory ? std::move(parallelFactory) : std::make_shared<ParallelCommand::Factory>()) {}

std::shared_ptr<MacroCommand> CustomMacroCommandsFactory::Create(MacroCommandType type) {
    switch (type) {
        case MacroCommandType::Sequence:
            return m_sequenceFactory->Create();
        case MacroCommandType::Parallel:
            return m_parallelFactory->Create();
    }
    // Reached only by a value cast from outside the enum, such as 2; the caller must then handle
    // null.
    Engine::Log::Warning("Unknown macro command type {0}; no command was created.", static_cast<int>(type));
    return nullptr;
}

MacroCommandsFactory::MacroCommandsFactory(std::shared_ptr<CustomMacroCommandsFactory> factory)
    : m_factory(factory ? std::move(factory) : std::make_shared<CustomMacroCommandsFactory>()) {}

}  // namespace Movra::Core::Commands
