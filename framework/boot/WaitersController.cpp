/*
 * Gathers the start-up waiters and chains their commands, in ascending Order, into one sequence
 * command. The chain is built in the constructor when auto start is set, otherwise on the first
 * GetWaitersLoader call, and is kept from then on. Building it only asks the waiters for their
 * commands; executing the sequence is left to the caller.
 */
#include "framework/boot/WaitersController.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace Movra::Modules::Core::Loading {

using Movra::Core::Commands::IWaiter;
using Movra::Core::Commands::SequenceCommand;

WaitersController::WaitersController(Engine::DI::Container& container)
    : m_waiters(container.ResolveAll<IWaiter>()),
      m_sequenceFactory(container.TryResolve<SequenceCommand::Factory>()) {
    if (auto autoStart = container.TryResolve<bool>("AutoStartWaiters")) m_autoStart = *autoStart;
    if (m_autoStart) CreateLoader();
}

// No sequence factory is set on this path, so CreateLoader makes the SequenceCommand directly.
WaitersController::WaitersController(std::vector<std::shared_ptr<IWaiter>> waiters, bool autoStart)
    : m_autoStart(autoStart), m_waiters(std::move(waiters)) {
    if (m_autoStart) CreateLoader();
}

std::shared_ptr<Movra::Core::Commands::AbstractCommand> WaitersController::GetWaitersLoader() {
    if (m_waitersCommand) {
        Engine::Log::Info("Return existing waiter");
        return m_waitersCommand;
    }
    CreateLoader();
    return m_waitersCommand;
}

void WaitersController::CreateLoader() {
    // Nulls go before the sort because the comparison dereferences both sides. Orders 5, null, 1
    // end up as 1, 5.
    std::erase(m_waiters, nullptr);
    // Equal orders keep their binding order.
    std::stable_sort(m_waiters.begin(), m_waiters.end(), [](const auto& a, const auto& b) {
        return a->Order() < b->Order();
    });
    m_waitersCommand = m_sequenceFactory ? m_sequenceFactory->Create() : std::make_shared<SequenceCommand>();
    for (const auto& waiter : m_waiters) {
        // A waiter that gives no command is skipped.
        if (auto command = waiter->GetWaiter()) m_waitersCommand->Add(command);
    }
}

}  // namespace Movra::Modules::Core::Loading
