#pragma once

#include <functional>
#include <memory>

#include "engine/core/Lifetime.h"
#include "framework/commands/AbstractCommand.h"

namespace Movra::Core::Commands {

// Wraps a callable that receives a completion callback. Calling the callback
// completes the command (each call completes it again); a callback called after
// the command has gone does nothing. Without an action nothing happens and the
// command never completes.
class ActionCommand : public AbstractCommand {
public:
    using Callback = std::function<void(bool)>;
    using Action = std::function<void(Callback)>;

    explicit ActionCommand(Action action) : m_action(std::move(action)) {}

    void Execute() override;

    // Makes action commands; injected where commands are built from callables.
    class Factory {
    public:
        virtual ~Factory() = default;
        virtual std::shared_ptr<ActionCommand> Create(Action action) {
            return std::make_shared<ActionCommand>(std::move(action));
        }
    };

private:
    Action m_action;
    Engine::Lifetime m_life;  // the action may call back after this command has gone
};

using ActionCommandFactory = ActionCommand::Factory;

}  // namespace Movra::Core::Commands
