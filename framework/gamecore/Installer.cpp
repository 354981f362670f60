/*
 * Fills a container with what the game core needs: configurations, analytics and advertising,
 * session data, the level loader factory and the state machine's proxy and loading status. Types
 * are registered before anything is bound. Analytics and advertising are bound only when absent,
 * so an application with its own must bind them before InstallBindings runs.
 */
#include "framework/gamecore/Installer.h"

#include "engine/di/Container.h"
#include "engine/di/Factory.h"
#include "framework/ads/AdsStandIn.h"
#include "framework/analytics/RecordingAnalytics.h"
#include "framework/gamecore/DataModel.h"
#include "framework/gamecore/GameCoreConfig.h"
#include "framework/gamecore/GameCoreRegistrations.h"
#include "framework/gamecore/LevelResourceLoader.h"
#include "framework/gamecore/LoadingStateStatus.h"
#include "framework/gamecore/SessionArgs.h"
#include "framework/gamecore/StateManagerProxy.h"

namespace Movra::GameCore::Main {

Installer::Installer(std::shared_ptr<GameCoreConfig> config, std::shared_ptr<GameCoreAnalyticsConfig> analyticsConfig)
    : m_config(std::move(config)), m_analyticsConfig(std::move(analyticsConfig)) {}

void Installer::InstallBindings(Engine::DI::Container& container) {
    using namespace Gameplay;
    RegisterGameCoreTypes();
    // Either configuration may be null and is then skipped. This one is also queued for injection,
    // since its Inject passes the container on to the level catalogue.
    if (m_config) {
        container.Bind<GameCoreConfig>().FromInstance(m_config);
        container.QueueForInject(m_config);
    }
    if (m_analyticsConfig) container.Bind<GameCoreAnalyticsConfig>().FromInstance(m_analyticsConfig);
    // Until real analytics services are installed, events are kept in memory.
    if (!container.HasBinding<Core::Analytics::IAnalytics>())
        container.BindInterfacesAndSelfTo<Core::Analytics::RecordingAnalytics, Core::Analytics::IAnalytics>().AsSingle();
    // Likewise advertising, when the application has not bound it: the stand-in records requests.
    if (!container.HasBinding<::Movra::Ads::IAds>())
        container.BindInterfacesAndSelfTo<::Movra::Ads::AdsStandIn, ::Movra::Ads::IAds, Engine::DI::ITickable>()
            .AsSingle();

    Storage::DataModel<>::BindData<DataModel>(container);
    Engine::DI::BindFactory<LevelResourceLoader, std::string>(container);
    // One proxy serves all five interfaces, so an event raised through ILevelResult reaches those
    // who subscribed on the proxy itself.
    container
        .BindInterfacesAndSelfTo<StateManagerProxy, IStateComplete, ILevelResult, ILevelExit, IGameState,
                                 IGameStateListener>()
        .AsSingle();
    container.DeclareSignal<SessionArgs>(Engine::DI::SignalSubscribers::Optional);
    // A single instance, so whoever resolves ILoadingState, as GameCoreModule does, reads the same
    // status.
    container.BindInterfacesAndSelfTo<LoadingStateStatus, ILoadingState>().AsSingle();
}

}  // namespace Movra::GameCore::Main
