/*
 * Ends at once with success when there is no provider; otherwise it subscribes before starting the
 * preload, so a completion raised inside PreloadAssets is still heard, and both OnPreloaded and
 * the destructor unsubscribe.
 */
#include "framework/modules/PreloadAssetsCommand.h"

namespace Movra::Modules {

PreloadAssetsCommand::~PreloadAssetsCommand() {
    if (m_provider) m_provider->PreloadCompleted.Remove(this, &PreloadAssetsCommand::OnPreloaded);
}

void PreloadAssetsCommand::Execute() {
    if (!m_provider) {
        OnCompleted(true);
        return;
    }
    m_provider->PreloadCompleted.Add(this, &PreloadAssetsCommand::OnPreloaded);
    m_provider->PreloadAssets();
}

void PreloadAssetsCommand::OnPreloaded() {
    m_provider->PreloadCompleted.Remove(this, &PreloadAssetsCommand::OnPreloaded);
    OnCompleted(true);
}

}  // namespace Movra::Modules
