#pragma once

#include <memory>

#include "engine/di/Installer.h"
#include "engine/platform/SettingsStore.h"

namespace Movra::Storage {

// Binds the storage over the settings store, the load and save command
// factories and the application-wide data models in the order they load at
// boot: the user profile, the automatically bound models (the shared game
// data), then the win counter of the level installer, which the boot loading
// covers too so it survives runs.
class DataInstaller final : public Engine::DI::Installer {
public:
    explicit DataInstaller(std::shared_ptr<Engine::Platform::ISettingsStore> store) : m_store(std::move(store)) {}
    void InstallBindings(Engine::DI::Container& container) override;

private:
    std::shared_ptr<Engine::Platform::ISettingsStore> m_store;
};

}  // namespace Movra::Storage
