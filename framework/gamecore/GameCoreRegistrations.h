#pragma once

namespace Movra::GameCore {

// Makes the game core's configuration types, components and framework state
// behaviours known to assets and controllers (idempotent; the installer calls it).
void RegisterGameCoreTypes();

}  // namespace Movra::GameCore
