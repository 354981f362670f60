#pragma once

#include <functional>
#include <memory>

#include "engine/core/Reactive.h"
#include "engine/core/Routine.h"
#include "engine/di/Container.h"
#include "framework/commands/IAppSubLoader.h"

namespace Movra::Modules {

class ModulesController;

// The module system's step of the boot: preloads the assets marked for it,
// loads the data models and the modules loaded at start, waits for the
// modules that hold the loading screen, shows the main module and leaves the
// boot scene. LoadingProgress: 0.45, 0.75, 0.95, then 1.
class ModulesAppSubLoader final : public Movra::Core::Commands::IAppSubLoader {
public:
    explicit ModulesAppSubLoader(Engine::DI::Container& container);
    ~ModulesAppSubLoader() override;

    Engine::ReactiveProperty<float>& LoadingProgress() override { return m_progress; }
    std::shared_ptr<Movra::Core::Commands::AbstractCommand> GetLoader() override;

private:
    Engine::Routine Load(std::function<void(bool)> completion);

    Engine::DI::Container& m_container;
    Engine::ReactiveProperty<float> m_progress{0.0f};
    Engine::RoutineHandle m_routine;
};

}  // namespace Movra::Modules
