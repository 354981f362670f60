#pragma once

#include <memory>

#include "framework/commands/AbstractCommand.h"
#include "framework/commands/IOrder.h"

namespace Movra::Core::Commands {

// Work the boot sequence must wait for; waiters run as one sequence in
// ascending Order.
class IWaiter : public IOrder {
public:
    virtual std::shared_ptr<AbstractCommand> GetWaiter() = 0;
};

}  // namespace Movra::Core::Commands
