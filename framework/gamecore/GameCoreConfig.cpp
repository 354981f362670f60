#include "framework/gamecore/GameCoreConfig.h"

#include "framework/gamecore/Levels/LevelsConfig.h"

namespace Movra::GameCore::Main {

void GameCoreConfig::Inject(Engine::DI::Container& container) {
    if (m_injected) return;
    m_injected = true;
    if (m_levelsConfig) m_levelsConfig->Inject(container);
}

}  // namespace Movra::GameCore::Main
