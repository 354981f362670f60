#pragma once

#include <deque>
#include <memory>

#include "framework/commands/MacroCommand.h"

namespace Movra::Core::Commands {

// Runs its commands one after another, oldest first, and stops at the first
// failure (logged, then reported as failure; the rest never run). An empty
// sequence, or one whose members complete synchronously, completes before
// Execute() returns.
class SequenceCommand : public MacroCommand {
public:
    SequenceCommand() = default;
    ~SequenceCommand() override;

    void Add(std::shared_ptr<ICommand> command) override;
    void Execute() override;

    class Factory {
    public:
        virtual ~Factory() = default;
        virtual std::shared_ptr<SequenceCommand> Create() { return std::make_shared<SequenceCommand>(); }
    };

private:
    void NextStep();
    void OnCommandCompleted(ICommand& command, bool result);

    std::deque<std::shared_ptr<ICommand>> m_commands;
    std::shared_ptr<ICommand> m_current;  // the member running now, if any
};

}  // namespace Movra::Core::Commands
