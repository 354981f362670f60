#pragma once

#include <memory>
#include <vector>

#include "engine/core/Reactive.h"
#include "engine/di/Container.h"
#include "engine/di/Lifecycle.h"
#include "framework/commands/IAppSubLoader.h"
#include "framework/commands/ParallelCommand.h"

namespace Movra::Modules::Core::Loading {

// Runs every IAppSubLoader bound in the container side by side; its
// LoadingProgress is the mean of theirs.
class AppSubLoadersController final : public Engine::DI::IDisposable {
public:
    explicit AppSubLoadersController(Engine::DI::Container& container);
    explicit AppSubLoadersController(std::vector<std::shared_ptr<Movra::Core::Commands::IAppSubLoader>> subLoaders);
    ~AppSubLoadersController() override;

    const std::vector<std::shared_ptr<Movra::Core::Commands::IAppSubLoader>>& AppSubLoaders() const {
        return m_subLoaders;
    }
    Engine::ReactiveProperty<float>& LoadingProgress() { return m_loadingProgress; }

    // A parallel command of every sub-loader's command (those giving none are
    // skipped), in binding order. Subscribes to their progress.
    std::shared_ptr<Movra::Core::Commands::ParallelCommand> GetLoader();
    // Drops the progress subscriptions.
    void Dispose() override;

private:
    void OnProgress(size_t index, float value);

    std::vector<std::shared_ptr<Movra::Core::Commands::IAppSubLoader>> m_subLoaders;
    std::shared_ptr<Movra::Core::Commands::ParallelCommand::Factory> m_parallelFactory;
    Engine::ReactiveProperty<float> m_loadingProgress{0.0f};
    std::vector<float> m_progressValues;
    Engine::CompositeSubscription m_subscriptions;
};

}  // namespace Movra::Modules::Core::Loading
