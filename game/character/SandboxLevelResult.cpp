/*
 * Counts each outcome the hero reports and then passes it on as an event. The count goes up before
 * the event is raised, so a handler of the first fail already reads fails as 1.
 */
#include "game/character/SandboxLevelResult.h"

#include "engine/di/Container.h"
#include "engine/di/InstallerRegistry.h"

namespace Game::Character {

RAGFLIP_INSTALLER(SandboxInstaller, "Game.Character.SandboxInstaller");

void SandboxLevelResult::OnLevelComplete() {
    ++completes;
    m_complete.Invoke();
}

void SandboxLevelResult::OnLevelRestart() {
    ++restarts;
    m_restart.Invoke();
}

void SandboxLevelResult::OnLevelFail() {
    ++fails;
    m_fail.Invoke();
}

void SandboxInstaller::InstallBindings(Engine::DI::Container& container) {
    container.BindInterfacesAndSelfTo<SandboxLevelResult, Movra::GameCore::Gameplay::ILevelResult>().AsSingle();
}

}  // namespace Game::Character
