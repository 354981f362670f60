/*
 * Wraps a waiter's Execute in a command that finishes through a polling routine. Running the
 * command stores the callback, starts the routine and then calls Execute; Complete merely records
 * the result, which the routine later hands to the callback.
 */
#include "framework/commands/AbstractWaiter.h"

#include "framework/commands/RoutineExtensions.h"

namespace Movra::Core::Commands {

AbstractWaiter::AbstractWaiter(std::shared_ptr<ActionCommandFactory> commandFactory)
    : m_commandFactory(commandFactory ? std::move(commandFactory) : std::make_shared<ActionCommandFactory>()) {}

AbstractWaiter::~AbstractWaiter() {
    // The waiter may outlive the frame loop, and then there is no scheduler to stop routines on.
    if (m_routine && Engine::FrameLoop::Current()) Engine::Routines().StopAll(this);
}

std::shared_ptr<AbstractCommand> AbstractWaiter::GetWaiter() {
    return m_commandFactory->Create(m_life.Guard([this](ActionCommand::Callback callback) { Start(std::move(callback)); }));
}

void AbstractWaiter::Complete(bool result) {
    m_result = result;
    m_completed = true;
}

void AbstractWaiter::Start(ActionCommand::Callback callback) {
    m_callback = std::move(callback);
    RoutineExtensions::StopRoutineSafe(m_routine);
    m_routine = Engine::Routines().Start(this, [this]() { return WaitForCompletion(); });
    Execute();
}

Engine::Routine AbstractWaiter::WaitForCompletion() {
    for (;;) {
        co_await Engine::WaitFrame();
        if (m_completed) break;
    }
    // Cleared before the callback, so a destructor or restart triggered from inside it does not
    // try to stop the routine that is making the call.
    m_routine = {};
    // The callback may release this waiter's last owner.
    ActionCommand::Callback callback = m_callback;
    bool result = m_result;
    if (callback) callback(result);
}

}  // namespace Movra::Core::Commands
