#include "framework/commands/ParallelCommand.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace Movra::Core::Commands {

ParallelCommand::~ParallelCommand() {
    for (auto& command : m_commands) command->Completed.Remove(this, &ParallelCommand::OnCommandCompleted);
}

void ParallelCommand::Add(std::shared_ptr<ICommand> command) {
    if (!command) {
        Engine::Log::Warning("A null command was not added to the parallel group.");
        return;
    }
    m_commands.push_back(std::move(command));
}

void ParallelCommand::Execute() {
    if (m_commands.empty()) {
        OnCompleted(true);
        return;
    }
    // A member failing at once completes the group, whose owner may let go of
    // it; the rest still start on a live group.
    std::shared_ptr<AbstractCommand> keepAlive = weak_from_this().lock();
    // Members completing synchronously change the list while we walk it.
    std::vector<std::shared_ptr<ICommand>> commands = m_commands;
    for (auto& command : commands) {
        command->Completed.Add(this, &ParallelCommand::OnCommandCompleted);
        command->Execute();
    }
}

void ParallelCommand::OnCommandCompleted(ICommand& command, bool result) {
    command.Completed.Remove(this, &ParallelCommand::OnCommandCompleted);
    if (!result) {
        Engine::Log::Error("Error on execute command {0}. Parallel command failed.", command.FullName());
        OnCompleted(false);
        return;
    }
    auto it = std::find_if(m_commands.begin(), m_commands.end(),
                           [&](const std::shared_ptr<ICommand>& member) { return member.get() == &command; });
    if (it == m_commands.end()) return;
    // Keep the member alive while its own Completed dispatch finishes.
    std::shared_ptr<ICommand> finished = std::move(*it);
    m_commands.erase(it);
    if (m_commands.empty()) OnCompleted(true);
}

}  // namespace Movra::Core::Commands
