#pragma once

#include <memory>

#include "framework/commands/AbstractCommand.h"

namespace Movra::Core::Commands {

// A command made of other commands, added before Execute(). A macro command
// listens to a member only while that member runs.
class MacroCommand : public AbstractCommand {
public:
    virtual void Add(std::shared_ptr<ICommand> command) = 0;
};

}  // namespace Movra::Core::Commands
