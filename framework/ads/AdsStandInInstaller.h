#pragma once

#include <string>

#include "engine/di/Installer.h"

namespace Engine {
class Assets;
}

namespace Movra::Ads {

// Binds the in-memory ads stand-in as the application's IAds, configured by
// the AdsStandInConfig asset (defaults when it is missing).
class AdsStandInInstaller final : public Engine::DI::Installer {
public:
    static constexpr const char* kConfig = "AdsStandInConfig";

    explicit AdsStandInInstaller(Engine::Assets* assets = nullptr, std::string configAddress = kConfig);
    void InstallBindings(Engine::DI::Container& container) override;

private:
    Engine::Assets* m_assets;
    std::string m_configAddress;
};

}  // namespace Movra::Ads
