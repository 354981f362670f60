#pragma once

namespace Movra::GameCore::Gameplay {

class IPlayerController;
namespace ReviveLogic {
class RevivePoint;
}

// Owns the one hero: spawns the equipped skin as the hero at the level's
// start point, and re-creates it after a revive.
class ISkinController {
public:
    virtual ~ISkinController() = default;

    // The current hero, or null when there is none.
    virtual IPlayerController* GetPlayerController() = 0;
    // Instantiates the equipped skin as the hero at the current level's start point.
    virtual void UpdateSkin() = 0;
    // Re-creates the hero at the point's pose; at the level's start point when `point` is null.
    virtual void Revive(const ReviveLogic::RevivePoint* point) = 0;
};

}  // namespace Movra::GameCore::Gameplay
