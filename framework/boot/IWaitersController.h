#pragma once

#include <memory>

#include "framework/commands/AbstractCommand.h"

namespace Movra::Modules::Core::Loading {

// Gives the boot sequence the one command that runs every start-up waiter.
class IWaitersController {
public:
    virtual ~IWaitersController() = default;
    virtual std::shared_ptr<Movra::Core::Commands::AbstractCommand> GetWaitersLoader() = 0;
};

}  // namespace Movra::Modules::Core::Loading
