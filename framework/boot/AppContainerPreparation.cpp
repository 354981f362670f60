/*
 * Registers a one-time hook that arranges the container's installers just before it installs.
 * Defaults are settled at registration, while the installer lists are changed and
 * CoreLoaderConfigs is loaded only when the hook runs. The hook shares ownership of the trace and
 * the core installer, so both outlive the call that registered it.
 */
#include "framework/boot/AppContainerPreparation.h"

#include <algorithm>

#include "engine/scene/Assets.h"
#include "framework/boot/CoreLoaderConfigs.h"
#include "framework/boot/CoreLoadingInstaller.h"

namespace Movra::Modules::Core::Loading {

namespace {

void SortByInstallationOrder(std::vector<std::shared_ptr<Engine::DI::Installer>>& installers) {
    // Nulls go first because the comparison dereferences both sides. The sort is stable, so
    // installers with equal order keep the sequence in which they were added.
    std::erase(installers, nullptr);
    std::stable_sort(installers.begin(), installers.end(),
                     [](const auto& a, const auto& b) { return a->InstallationOrder() < b->InstallationOrder(); });
}

}  // namespace

void PrepareApplicationContainer(Engine::DI::Container& container, std::shared_ptr<BootTrace> trace,
                                 std::shared_ptr<Engine::DI::Installer> coreInstaller) {
    if (!trace) trace = std::make_shared<BootTrace>();
    if (!coreInstaller) coreInstaller = std::make_shared<FrameworkCoreInstaller>();
    // The flag lives on the heap so that copies of the hook share it; a later run returns before
    // adding the installers again.
    auto done = std::make_shared<bool>(false);
    container.BeforeInstall.Add([trace, coreInstaller, done](Engine::DI::Container& target) {
        if (*done) return;
        *done = true;

        auto& installers = target.Installers();
        // The plain installers are not sorted afterwards, so this position alone decides that
        // these two come first.
        installers.insert(installers.begin(),
                          {coreInstaller, std::make_shared<CoreLoadingInstaller>(trace)});

        auto& assets = target.InstallerAssets();
        auto configs = Engine::Resources::Load<CoreLoaderConfigs>(CoreLoaderConfigs::ResourceName);
        if (configs) assets.push_back(configs);
        SortByInstallationOrder(assets);

        if (configs) {
            auto& templates = target.TemplateInstallers();
            for (auto& installer : configs->TemplateInstallers()) templates.push_back(std::move(installer));
            SortByInstallationOrder(templates);
        }
        trace->Phase("container_prepared");
    }).Release();
}

}  // namespace Movra::Modules::Core::Loading
