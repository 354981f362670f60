#include "game/level/Obstacles/FireRingSuccessTrigger.h"

#include "game/level/GameTime.h"

namespace Movra::GameCore::Gameplay::Obstacles {

void FireRingSuccessTrigger::OnTriggerEnter(Engine::Collider& other) {
    const double now = Game::Level::GameTimeNow();
    if (now - lastTriggeredTime < cooldown) return;
    lastTriggeredTime = now;
    OnTriggered.Invoke(other);
}

}  // namespace Movra::GameCore::Gameplay::Obstacles
