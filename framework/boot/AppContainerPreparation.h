#pragma once

#include <memory>

#include "engine/di/Container.h"
#include "framework/boot/BootTrace.h"

namespace Movra::Modules::Core::Loading {

// Prepares the application container before the first scene loads: registers
// a hook that runs once, just before the container installs, and
// 1. puts the framework core installer and then CoreLoadingInstaller at the
//    front of the plain installers;
// 2. adds "CoreLoaderConfigs" (from the built-in resources) to the installer
//    assets and sorts them by installation order;
// 3. adds the template installers it lists to the container's template
//    installers and sorts those by installation order.
// A missing CoreLoaderConfigs is logged and the rest still installs. The
// trace records "container_prepared" when the hook has run.
void PrepareApplicationContainer(Engine::DI::Container& container, std::shared_ptr<BootTrace> trace = nullptr,
                                 std::shared_ptr<Engine::DI::Installer> coreInstaller = nullptr);

}  // namespace Movra::Modules::Core::Loading
