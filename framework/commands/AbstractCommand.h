#pragma once

#include <memory>

#include "framework/commands/ICommand.h"

namespace Movra::Core::Commands {

// Base of every command. Completion is reported through OnCompleted, which may
// be called more than once: each call raises Completed again. Commands are
// normally owned through shared_ptr (factories make them so); a handler that
// drops the last reference while Completed runs is safe.
class AbstractCommand : public ICommand, public std::enable_shared_from_this<AbstractCommand> {
public:
    bool IsCompleted() const { return m_isCompleted; }

protected:
    AbstractCommand() = default;

    void OnCompleted(bool result);

private:
    bool m_isCompleted = false;
};

}  // namespace Movra::Core::Commands
