#pragma once

#include <string>
#include <vector>

namespace Movra::Modules::Core::Loading {

// What the boot sequence went through, in order: its phases
// ("container_prepared", "splash", "loading_screen", "waiters", "sub_loaders",
// "game_scene_loaded", "boot_scene_unloaded", "loading_hidden") and every
// loading target it set. The run report and the tests read it.
struct BootTrace {
    std::vector<std::string> phases;
    std::vector<float> loadingTargets;

    void Phase(std::string name) { phases.push_back(std::move(name)); }
    bool Has(const std::string& name) const {
        for (const auto& p : phases)
            if (p == name) return true;
        return false;
    }
};

}  // namespace Movra::Modules::Core::Loading
