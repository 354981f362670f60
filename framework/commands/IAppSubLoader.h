#pragma once

#include <memory>

#include "engine/core/Reactive.h"
#include "framework/commands/AbstractCommand.h"

namespace Movra::Core::Commands {

// One step of the application boot sequence.
class IAppSubLoader {
public:
    virtual ~IAppSubLoader() = default;
    // 0 to 1 while the step runs.
    virtual Engine::ReactiveProperty<float>& LoadingProgress() = 0;
    virtual std::shared_ptr<AbstractCommand> GetLoader() = 0;
};

}  // namespace Movra::Core::Commands
