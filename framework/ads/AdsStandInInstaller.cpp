#include "framework/ads/AdsStandInInstaller.h"

#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/scene/Assets.h"
#include "framework/ads/AdsStandIn.h"
#include "framework/ads/AdsStandInConfig.h"

namespace Movra::Ads {

AdsStandInInstaller::AdsStandInInstaller(Engine::Assets* assets, std::string configAddress)
    : m_assets(assets), m_configAddress(std::move(configAddress)) {}

void AdsStandInInstaller::InstallBindings(Engine::DI::Container& container) {
    // Comes before the load so that the class is declared to the asset reader; repeated calls do
    // nothing more.
    AdsStandInConfig::Register();
    // The fallback is looked up at install time, so the current assets may be opened after
    // construction.
    Engine::Assets* assets = m_assets ? m_assets : Engine::Assets::Current();
    std::shared_ptr<AdsStandInConfig> config;
    std::string error = "no assets folder is open";
    if (assets) config = assets->LoadNow<AdsStandInConfig>({Engine::AssetKey::By::Address, m_configAddress}, error);
    if (!config) {
        Engine::Log::Error("AdsStandInConfig '{}' could not be loaded ({}); using the defaults", m_configAddress, error);
        config = std::make_shared<AdsStandInConfig>();
    }
    auto ads = std::make_shared<AdsStandIn>(config);
    container.Bind<AdsStandIn, IAds>().FromInstance(ads);
    // The instance was built here without a run report; its Inject fetches one from the container.
    container.QueueForInject(ads);
}

}  // namespace Movra::Ads
