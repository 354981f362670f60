/*
 * Combines the sub-loaders' commands into one parallel command and their progress into one mean
 * value. GetLoader gives each accepted sub-loader a slot in m_progressValues and subscribes to its
 * progress; OnProgress updates that slot and publishes the new mean. The subscriptions point back
 * to this object, so they are dropped on disposal and destruction.
 */
#include "framework/boot/AppSubLoadersController.h"

namespace Movra::Modules::Core::Loading {

using Movra::Core::Commands::IAppSubLoader;
using Movra::Core::Commands::ParallelCommand;

AppSubLoadersController::AppSubLoadersController(Engine::DI::Container& container)
    : m_subLoaders(container.ResolveAll<IAppSubLoader>()),
      m_parallelFactory(container.TryResolve<ParallelCommand::Factory>()) {}

AppSubLoadersController::AppSubLoadersController(std::vector<std::shared_ptr<IAppSubLoader>> subLoaders)
    : m_subLoaders(std::move(subLoaders)) {}

AppSubLoadersController::~AppSubLoadersController() { Dispose(); }

std::shared_ptr<ParallelCommand> AppSubLoadersController::GetLoader() {
    // The old subscriptions hold indices into the list emptied next, so they are dropped before a
    // new round fills it.
    m_subscriptions.Clear();
    m_progressValues.clear();
    auto parallel = m_parallelFactory ? m_parallelFactory->Create() : std::make_shared<ParallelCommand>();
    for (const auto& subLoader : m_subLoaders) {
        if (!subLoader) continue;
        auto command = subLoader->GetLoader();
        if (!command) continue;
        parallel->Add(command);
        // Taken from the list's size, not the loop position, so skipped sub-loaders leave no gaps
        // and do not count in the mean. The slot is filled before subscribing, so the index is
        // valid by the first notification.
        const size_t index = m_progressValues.size();
        m_progressValues.push_back(subLoader->LoadingProgress().Value());
        m_subscriptions += subLoader->LoadingProgress().Subscribe([this, index](const float& value) {
            OnProgress(index, value);
        });
    }
    return parallel;
}

void AppSubLoadersController::OnProgress(size_t index, float value) {
    if (index >= m_progressValues.size()) return;
    m_progressValues[index] = value;
    float sum = 0.0f;
    for (float v : m_progressValues) sum += v;
    // Two sub-loaders at 1.0 and 0.5 give 0.75. The index check above ensures the list is not
    // empty here, so the division is valid.
    m_loadingProgress.SetValue(sum / static_cast<float>(m_progressValues.size()));
}

void AppSubLoadersController::Dispose() {
    m_subscriptions.Clear();
}

}  // namespace Movra::Modules::Core::Loading
