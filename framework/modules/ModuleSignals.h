#pragma once

#include <memory>
#include <string>

namespace Movra::Modules {

class ShowModuleOperation;
class HideModuleOperation;

// A module show has been started (declared with optional subscribers).
struct ShowModuleSignal {
    std::shared_ptr<ShowModuleOperation> Operation;
    std::string ModuleName;
};

// A module hide has been started; ModuleName is the hidden module's class name.
struct HideModuleSignal {
    std::shared_ptr<HideModuleOperation> Operation;
    std::string ModuleName;
};

}  // namespace Movra::Modules
