#include "framework/commands/ActionCommand.h"

namespace Movra::Core::Commands {

void ActionCommand::Execute() {
    if (!m_action) return;
    std::weak_ptr<char> alive = m_alive;
    m_action([this, alive](bool result) {
        if (alive.expired()) return;
        OnCompleted(result);
    });
}

}  // namespace Movra::Core::Commands
