#pragma once

#include <memory>

#include "engine/core/Event.h"
#include "framework/commands/AbstractCommand.h"
#include "framework/commands/AssetsProvider.h"

namespace Movra::Modules {

// Asks the asset provider to preload the assets labelled "Preload" and
// succeeds when it reports them all finished.
class PreloadAssetsCommand final : public Movra::Core::Commands::AbstractCommand {
public:
    explicit PreloadAssetsCommand(std::shared_ptr<Movra::Core::Commands::AssetsProvider> provider)
        : m_provider(std::move(provider)) {}
    ~PreloadAssetsCommand() override;
    void Execute() override;

private:
    void OnPreloaded();
    std::shared_ptr<Movra::Core::Commands::AssetsProvider> m_provider;
};

}  // namespace Movra::Modules
