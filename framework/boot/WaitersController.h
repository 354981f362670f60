#pragma once

#include <memory>
#include <vector>

#include "engine/di/Container.h"
#include "framework/boot/IWaitersController.h"
#include "framework/commands/IWaiter.h"
#include "framework/commands/SequenceCommand.h"

namespace Movra::Modules::Core::Loading {

// Runs every IWaiter bound in the container as one sequence, lowest Order
// first. The sequence is built once; asking again returns the same command.
class WaitersController final : public IWaitersController {
public:
    // Waiters and the "AutoStartWaiters" flag come from the container.
    explicit WaitersController(Engine::DI::Container& container);
    WaitersController(std::vector<std::shared_ptr<Movra::Core::Commands::IWaiter>> waiters, bool autoStart);

    std::shared_ptr<Movra::Core::Commands::AbstractCommand> GetWaitersLoader() override;

    bool AutoStart() const { return m_autoStart; }
    const std::vector<std::shared_ptr<Movra::Core::Commands::IWaiter>>& Waiters() const { return m_waiters; }

private:
    void CreateLoader();

    bool m_autoStart = false;
    std::vector<std::shared_ptr<Movra::Core::Commands::IWaiter>> m_waiters;
    std::shared_ptr<Movra::Core::Commands::SequenceCommand::Factory> m_sequenceFactory;
    std::shared_ptr<Movra::Core::Commands::SequenceCommand> m_waitersCommand;
};

}  // namespace Movra::Modules::Core::Loading
