/*
 * Keeps the revive point reported by the latest obstacle trigger and passes it to the skin
 * controller on a revive. Initialize subscribes to the triggers, and DeInitialize or destruction
 * unsubscribes. Each trigger reports once, so going back to an earlier platform does not bring its
 * point back.
 */
#include "game/level/ReviveLogic/RevivePointsController.h"

#include "engine/di/Container.h"
#include "game/level/AuthoredList.h"
#include "game/level/ISkinController.h"

namespace Movra::GameCore::Gameplay::ReviveLogic {

void RevivePointsController::Inject(Engine::DI::Container& container) {
    skinController = container.TryResolve<ISkinController>();
}

void RevivePointsController::Initialize() {
    for (auto& trigger : obstacleTriggers)
        if (ObstacleTrigger* t = trigger.Get()) {
            // Initialize may run again without doubling the subscription.
            t->OnPlayerEntered.Remove(this, &RevivePointsController::OnPlayerEntered);
            t->OnPlayerEntered.Add(this, &RevivePointsController::OnPlayerEntered);
        }
}

void RevivePointsController::DeInitialize() {
    for (auto& trigger : obstacleTriggers)
        if (ObstacleTrigger* t = trigger.Get()) t->OnPlayerEntered.Remove(this, &RevivePointsController::OnPlayerEntered);
}

// Also unsubscribes when the level was never deinitialized, so no trigger calls a destroyed
// controller.
void RevivePointsController::OnDestroy() { DeInitialize(); }

void RevivePointsController::OnPlayerEntered(RevivePoint* point) { currentRevivePoint = point; }

void RevivePointsController::Revive() {
    // Before any trigger fires the reference is empty and null is passed on. Without a skin
    // controller a revive does nothing.
    if (skinController) skinController->Revive(currentRevivePoint.Get());
}

void RevivePointsController::Validate() { Game::Level::FillFromChildren(*this, obstacleTriggers); }

void RevivePointsController::CheckAuthoring(std::vector<std::string>& problems) const {
    Game::Level::CheckAgainstChildren(*this, obstacleTriggers, "obstacleTriggers", problems);
}

}  // namespace Movra::GameCore::Gameplay::ReviveLogic
