#include "framework/commands/SequenceCommand.h"

#include "engine/core/Log.h"

namespace Movra::Core::Commands {

SequenceCommand::~SequenceCommand() {
    if (m_current) m_current->Completed.Remove(this, &SequenceCommand::OnCommandCompleted);
}

void SequenceCommand::Add(std::shared_ptr<ICommand> command) {
    if (!command) {
        Engine::Log::Warning("A null command was not added to the sequence.");
        return;
    }
    m_commands.push_back(std::move(command));
}

void SequenceCommand::Execute() { NextStep(); }

void SequenceCommand::NextStep() {
    if (m_commands.empty()) {
        m_current.reset();
        OnCompleted(true);
        return;
    }
    m_current = std::move(m_commands.front());
    m_commands.pop_front();
    // Hold the member locally: it may complete (and the sequence move on)
    // inside its own Execute().
    std::shared_ptr<ICommand> command = m_current;
    command->Completed.Add(this, &SequenceCommand::OnCommandCompleted);
    command->Execute();
}

void SequenceCommand::OnCommandCompleted(ICommand& command, bool result) {
    command.Completed.Remove(this, &SequenceCommand::OnCommandCompleted);
    // Moving on releases the member; keep it until this handler returns.
    std::shared_ptr<ICommand> finished = m_current;
    if (result) {
        NextStep();
        return;
    }
    Engine::Log::Error("Error on execute command {0}. Sequence command failed.", command.FullName());
    m_current.reset();
    OnCompleted(false);
}

}  // namespace Movra::Core::Commands
