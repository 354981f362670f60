/*
 * Reports the first entry into a volume to its listeners, together with the revive point set on
 * it.
 */
#include "game/level/ReviveLogic/ObstacleTrigger.h"

namespace Movra::GameCore::Gameplay::ReviveLogic {

void ObstacleTrigger::OnTriggerEnter(Engine::Collider&) {
    if (triggered) return;
    // Set before the listeners run, so an entry they cause cannot report again.
    triggered = true;
    OnPlayerEntered.Invoke(targetPoint.Get());
}

void ObstacleTrigger::CheckAuthoring(std::vector<std::string>& problems) const {
    if (!targetPoint) problems.push_back("targetPoint is not set");
}

}  // namespace Movra::GameCore::Gameplay::ReviveLogic
