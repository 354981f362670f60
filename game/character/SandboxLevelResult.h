#pragma once

#include "engine/core/Event.h"
#include "engine/di/Installer.h"
#include "framework/gamecore/GameStateInterfaces.h"

namespace Game::Character {

// The sandbox's own level-result sink: it counts what the hero reports and
// raises the events, with no game flow behind it.
class SandboxLevelResult final : public Movra::GameCore::Gameplay::ILevelResult {
public:
    int fails = 0;
    int completes = 0;
    int restarts = 0;

    Engine::Event<>& OnLevelCompleteEvent() override { return m_complete; }
    Engine::Event<>& OnLevelRestartEvent() override { return m_restart; }
    Engine::Event<>& OnLevelFailEvent() override { return m_fail; }
    void OnLevelComplete() override;
    void OnLevelRestart() override;
    void OnLevelFail() override;

private:
    Engine::Event<> m_complete, m_restart, m_fail;
};

// Binds the sandbox's sink (the hero's bindings come from HeroInstaller).
class SandboxInstaller final : public Engine::DI::Installer {
public:
    void InstallBindings(Engine::DI::Container& container) override;
};

}  // namespace Game::Character
