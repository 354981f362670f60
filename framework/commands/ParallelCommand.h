#pragma once

#include <memory>
#include <vector>

#include "framework/commands/MacroCommand.h"

namespace Movra::Core::Commands {

// Starts all its commands at once, in the order they were added. Completes
// with success when every member has succeeded, and with failure (logged) as
// soon as one fails; members still running are neither stopped nor awaited.
// A failed member stays in the list, so later successes never complete the
// group again, while another later failure logs and reports failure again.
class ParallelCommand : public MacroCommand {
public:
    ParallelCommand() = default;
    ~ParallelCommand() override;

    void Add(std::shared_ptr<ICommand> command) override;
    void Execute() override;

    class Factory {
    public:
        virtual ~Factory() = default;
        virtual std::shared_ptr<ParallelCommand> Create() { return std::make_shared<ParallelCommand>(); }
    };

private:
    void OnCommandCompleted(ICommand& command, bool result);

    std::vector<std::shared_ptr<ICommand>> m_commands;
};

}  // namespace Movra::Core::Commands
