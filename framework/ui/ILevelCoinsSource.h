#pragma once

#include "engine/core/Reactive.h"

namespace Movra::UI {

// The coins collected in the current level, as the in-level counter follows
// them. The game binds it over its level coin counter.
class ILevelCoinsSource {
public:
    virtual ~ILevelCoinsSource() = default;
    virtual Engine::ReactiveProperty<double>& CoinsCountReactive() = 0;
};

}  // namespace Movra::UI
