#pragma once

namespace Game::Level {

// The physics layers of the hero and of the level's trigger volumes. The
// names are known from start-up (templates name them); Apply() sets the
// rule that level triggers meet only the hero, and is called again by every
// level shown (something may have reset the collision matrix).
struct LevelLayers {
    static constexpr int Player = 8;        // "Player": every body of the hero
    static constexpr int LevelTrigger = 9;  // "LevelTrigger": finish, death, coins, revive and ring triggers
    static void Apply();
};

}  // namespace Game::Level
