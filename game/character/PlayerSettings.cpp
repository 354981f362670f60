/*
 * Ties the hero's tunables to the field names a configuration asset uses for them, one entry to a
 * member, so a member added to the class needs its entry here as well.
 */
#include "game/character/PlayerSettings.h"

namespace Game::Character {

RAGFLIP_CONFIG(PlayerSettings, "Game.Character.PlayerSettings")
    .Field("solverIterations", &PlayerSettings::solverIterations)
    .Field("velocitySolverIterations", &PlayerSettings::velocitySolverIterations)
    .Field("maxAngularVelocity", &PlayerSettings::maxAngularVelocity)
    .Field("maxDepenetrationVelocity", &PlayerSettings::maxDepenetrationVelocity)
    .Field("maxSpeed", &PlayerSettings::maxSpeed)
    .Field("customTorsoAngularDrag", &PlayerSettings::customTorsoAngularDrag)
    .Field("upRightTorque", &PlayerSettings::upRightTorque)
    .Field("upRightTorqueCurve", &PlayerSettings::upRightTorqueCurve)
    .Field("upRightDamping", &PlayerSettings::upRightDamping)
    .Field("stabilizerJointDrive", &PlayerSettings::stabilizerJointDrive)
    .Field("timeAfterFlip", &PlayerSettings::timeAfterFlip)
    .Field("timeCanJumpCollision", &PlayerSettings::timeCanJumpCollision)
    .Field("checkJumpColldownAfterFlip", &PlayerSettings::checkJumpColldownAfterFlip);

// The destructor is virtual, so the class's vtable refers to it; a linker that takes it from a
// static library brings in this object file, registration included.
PlayerSettings::~PlayerSettings() = default;

}  // namespace Game::Character
