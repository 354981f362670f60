#pragma once

#include <memory>

#include "engine/di/Installer.h"

namespace Movra::ResultScreen {

class LevelMultipliersConfig;

// The result screen's services in the game core's container: its data model
// (loaded here, since the boot's data load does not reach module containers,
// and the try index would otherwise start from 0 every run), the multiplier
// table and the session filler, created with the container.
class ResultScreenInstaller final : public Engine::DI::Installer {
public:
    explicit ResultScreenInstaller(std::shared_ptr<LevelMultipliersConfig> multipliers = nullptr);
    void InstallBindings(Engine::DI::Container& container) override;

private:
    std::shared_ptr<LevelMultipliersConfig> m_multipliers;
};

}  // namespace Movra::ResultScreen
