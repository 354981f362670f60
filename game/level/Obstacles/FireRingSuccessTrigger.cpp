/*
 * Passes volume entries on to the listeners of OnTriggered, with a cooldown that ignored entries
 * do not extend.
 */
#include "game/level/Obstacles/FireRingSuccessTrigger.h"

#include "engine/core/Time.h"

namespace Movra::GameCore::Gameplay::Obstacles {

void FireRingSuccessTrigger::OnTriggerEnter(Engine::Collider& other) {
    const double now = Engine::Time::Now();
    if (now - lastTriggeredTime < cooldown) return;
    lastTriggeredTime = now;
    OnTriggered.Invoke(other);
}

}  // namespace Movra::GameCore::Gameplay::Obstacles
