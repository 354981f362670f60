#pragma once

#include <memory>

#include "engine/di/Installer.h"
#include "framework/boot/BootTrace.h"

namespace Movra::Modules::Core::Loading {

// The framework's own services every installer after it may use: the command
// factories. Runs first in the application container.
class FrameworkCoreInstaller final : public Engine::DI::Installer {
public:
    void InstallBindings(Engine::DI::Container& container) override;
};

// The boot sequence's services: IWaitersController (WaitersController),
// AppSubLoadersController, both shared and created eagerly, false under
// "AutoStartWaiters", and the boot trace.
class CoreLoadingInstaller final : public Engine::DI::Installer {
public:
    explicit CoreLoadingInstaller(std::shared_ptr<BootTrace> trace = nullptr);
    void InstallBindings(Engine::DI::Container& container) override;

private:
    std::shared_ptr<BootTrace> m_trace;
};

}  // namespace Movra::Modules::Core::Loading
