/*
 * Both volumes report each entry without checking the collider, so one hero may raise several.
 */
#include "game/level/LevelTriggers.h"

namespace Movra::GameCore::Gameplay {

void DeathTrigger::OnTriggerEnter(Engine::Collider&) { Triggered(); }

void FinishTrigger::OnTriggerEnter(Engine::Collider&) { Triggered(); }

}  // namespace Movra::GameCore::Gameplay
