/*
 * Registers the model types, then builds one Storage over the settings store and shares it between
 * the storage binding and both command factories, so saves and loads work on the same instance.
 * The data models are bound last, in their loading order.
 */
#include "framework/data/DataInstaller.h"

#include "engine/di/Container.h"
#include "framework/data/AdditionalUserData.h"
#include "framework/data/GameDataModel.h"
#include "framework/data/User.h"

namespace Movra::Storage {

void DataInstaller::InstallBindings(Engine::DI::Container& container) {
    namespace Model = Modules::Core::Modules::Scripts::Model;
    Model::Item::RegisterItemTypes();
    DataModel<>::RegisterType<Model::User::User>();
    DataModel<>::RegisterType<Model::GameData::GameDataModel>();
    DataModel<>::RegisterType<PlayerData::AdditionalUserData>();

    auto storage = std::make_shared<Storage>(m_store);
    // The load factory gets this same save factory, since a first load stores the defaults through
    // it.
    auto saves = std::make_shared<SaveDataCommandFactory>(storage);
    container.Bind<Engine::Platform::ISettingsStore>().FromInstance(m_store);
    container.Bind<IStorage>().FromInstance(std::static_pointer_cast<IStorage>(storage));
    container.Bind<SaveDataCommandFactory>().FromInstance(saves);
    container.Bind<LoadDataCommandFactory>().FromInstance(std::make_shared<LoadDataCommandFactory>(storage, saves));

    DataModel<>::BindData<Model::User::User>(container);
    DataModel<>::BindAutoBindDataModels(container);
    DataModel<>::BindData<PlayerData::AdditionalUserData>(container);
}

}  // namespace Movra::Storage
