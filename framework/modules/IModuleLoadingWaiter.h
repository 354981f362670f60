#pragma once

namespace Movra::Modules {

// A module that must finish its own start-up before the boot may end (the
// game core module): the boot waits while it answers true.
class IModuleLoadingWaiter {
public:
    virtual ~IModuleLoadingWaiter() = default;
    virtual bool NeedWaitLoadingScreen() = 0;
};

}  // namespace Movra::Modules
