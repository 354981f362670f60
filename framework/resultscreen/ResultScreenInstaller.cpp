#include "framework/resultscreen/ResultScreenInstaller.h"

#include "engine/di/Container.h"
#include "engine/di/Lifecycle.h"
#include "framework/data/DataModel.h"
#include "framework/data/User.h"
#include "framework/resultscreen/LevelMultipliersConfig.h"
#include "framework/resultscreen/ResultScreenData.h"
#include "framework/resultscreen/ResultScreenRegistrations.h"
#include "framework/resultscreen/ResultScreenSessionFiller.h"
#include "framework/resultscreen/UiCoinsAwaiterAnnouncer.h"

namespace Movra::ResultScreen {

namespace {

// Loads the data model and starts the filler once the container is built.
class ResultScreenStart final : public Engine::DI::IInjectable, public Engine::DI::IInitializable {
public:
    void Inject(Engine::DI::Container& container) override { m_container = &container; }
    void Initialize() override {
        auto data = m_container->TryResolve<ResultScreenData>();
        if (data) (void)data->Load();
        m_filler = std::make_unique<ResultScreenSessionFiller>(
            *m_container, m_container->TryResolve<::Modules::Core::Modules::Scripts::Model::User::User>(), data,
            m_container->TryResolve<LevelMultipliersConfig>());
    }

private:
    Engine::DI::Container* m_container = nullptr;
    std::unique_ptr<ResultScreenSessionFiller> m_filler;
};

}  // namespace

ResultScreenInstaller::ResultScreenInstaller(std::shared_ptr<LevelMultipliersConfig> multipliers)
    : m_multipliers(std::move(multipliers)) {}

void ResultScreenInstaller::InstallBindings(Engine::DI::Container& container) {
    RegisterResultScreenTypes();
    Storage::DataModel<>::BindData<ResultScreenData>(container);
    if (m_multipliers) container.Bind<LevelMultipliersConfig>().FromInstance(m_multipliers);
    // The panel manager's coin counter, unless something else stands for it.
    if (!container.HasBinding<ICoinsAwaiterAnnouncer>())
        container.Bind<ICoinsAwaiterAnnouncer>().To<UiCoinsAwaiterAnnouncer>().AsSingle();
    auto start = std::make_shared<ResultScreenStart>();
    container.Bind<ResultScreenStart>().FromInstance(start);
    container.QueueForInject(start);
}

}  // namespace Movra::ResultScreen
