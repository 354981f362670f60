#pragma once

#include <memory>

#include "engine/core/Lifetime.h"
#include "engine/core/Routine.h"
#include "framework/commands/ActionCommand.h"
#include "framework/commands/IWaiter.h"

namespace Movra::Core::Commands {

// A waiter whose work is its Execute(). The command from GetWaiter() starts a
// routine that checks once per frame whether Complete has been called, then
// runs Execute(); on the first check after Complete (never in the same frame)
// the command completes with the recorded result. A waiter that never calls
// Complete never completes.
class AbstractWaiter : public IWaiter {
public:
    // A null factory falls back to the stock one.
    explicit AbstractWaiter(std::shared_ptr<ActionCommandFactory> commandFactory = nullptr);
    ~AbstractWaiter() override;
    AbstractWaiter(const AbstractWaiter&) = delete;
    AbstractWaiter& operator=(const AbstractWaiter&) = delete;

    std::shared_ptr<AbstractCommand> GetWaiter() override;

protected:
    virtual void Execute() = 0;
    void Complete(bool result);

private:
    void Start(ActionCommand::Callback callback);
    Engine::Routine WaitForCompletion();

    std::shared_ptr<ActionCommandFactory> m_commandFactory;
    ActionCommand::Callback m_callback;
    bool m_completed = false;
    bool m_result = false;
    Engine::RoutineHandle m_routine;
    Engine::Lifetime m_life;  // the command's action may outlive this waiter
};

}  // namespace Movra::Core::Commands
