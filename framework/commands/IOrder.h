#pragma once

namespace Movra::Core::Commands {

// Something run in a defined order: lower runs earlier.
class IOrder {
public:
    virtual ~IOrder() = default;
    virtual int Order() const = 0;
};

}  // namespace Movra::Core::Commands
