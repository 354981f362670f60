#pragma once

namespace Movra::GameCore::Gameplay {

// The level's tutorial, started with play and stopped when the level goes.
class ITutorialController {
public:
    virtual ~ITutorialController() = default;
    virtual void StartTutorial() = 0;
    virtual void StopTutorial() = 0;
};

}  // namespace Movra::GameCore::Gameplay
