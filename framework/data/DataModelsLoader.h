#pragma once

#include <memory>

#include "engine/core/Reactive.h"
#include "engine/di/Container.h"
#include "framework/commands/IAppSubLoader.h"
#include "framework/commands/SequenceCommand.h"

namespace Movra::Storage {

// Loads every data model registered in the container at that moment, one
// after another in registration order; each on its own, so one that fails
// (kept on its defaults) does not stop the others. The module system's boot
// loader puts these steps first in its own sequence (AddLoadSteps); the class
// itself is not bound as a sub-loader.
class DataModelsLoader final : public Core::Commands::IAppSubLoader, public Engine::DI::IInjectable {
public:
    void Inject(Engine::DI::Container& container) override { m_container = &container; }

    Engine::ReactiveProperty<float>& LoadingProgress() override { return m_progress; }
    std::shared_ptr<Core::Commands::AbstractCommand> GetLoader() override;

    // Appends one load command per registered data model to `sequence`;
    // answers how many.
    static size_t AddLoadSteps(Engine::DI::Container& container, Core::Commands::SequenceCommand& sequence,
                               std::function<void()> afterEach = {});

private:
    Engine::DI::Container* m_container = nullptr;
    Engine::ReactiveProperty<float> m_progress{0.0f};
};

}  // namespace Movra::Storage
