#pragma once

namespace Game::UI {

// Makes the game's panel classes known to templates (idempotent); call
// before their assets load.
void RegisterGamePanels();

}  // namespace Game::UI
