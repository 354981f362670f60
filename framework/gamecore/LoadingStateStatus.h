#pragma once

#include "framework/gamecore/GameStateInterfaces.h"

namespace Movra::GameCore::Gameplay {

// The module's view of the loading state, bound as ILoadingState before the
// state machine exists: complete once a loading state has been left.
class LoadingStateStatus final : public ILoadingState {
public:
    bool IsComplete() const override { return m_complete; }
    void MarkComplete() { m_complete = true; }

private:
    bool m_complete = false;
};

}  // namespace Movra::GameCore::Gameplay
