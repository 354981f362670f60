#pragma once

#include <memory>

#include "engine/di/Installer.h"

namespace Movra::GameCore::Main {

class GameCoreConfig;
class GameCoreAnalyticsConfig;

// The game core module's bindings (the module installs them into its
// container), in order: an in-memory analytics when none is bound, the game
// core data model, the factory of level resource loaders keyed by level id,
// the state hub under its type and its five interfaces, the SessionArgs
// signal (firing it with no subscriber is allowed) and the loading status.
// Configurations given here are bound first (the module system binds the
// module's configurations in the application container instead).
class Installer final : public Engine::DI::Installer {
public:
    explicit Installer(std::shared_ptr<GameCoreConfig> config = nullptr,
                       std::shared_ptr<GameCoreAnalyticsConfig> analyticsConfig = nullptr);
    void InstallBindings(Engine::DI::Container& container) override;

private:
    std::shared_ptr<GameCoreConfig> m_config;
    std::shared_ptr<GameCoreAnalyticsConfig> m_analyticsConfig;
};

}  // namespace Movra::GameCore::Main
