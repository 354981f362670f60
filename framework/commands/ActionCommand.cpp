/*
 * Runs the stored action and hands it a lifetime-guarded way into OnCompleted.
 */
#include "framework/commands/ActionCommand.h"

namespace Movra::Core::Commands {

void ActionCommand::Execute() {
    if (!m_action) return;
    m_action(m_life.Guard([this](bool result) { OnCompleted(result); }));
}

}  // namespace Movra::Core::Commands
