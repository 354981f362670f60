/*
 * Names the two layers during static initialisation and rewrites the trigger layer's collision
 * rules on request.
 */
#include "game/level/LevelLayers.h"

#include "engine/physics/Physics.h"
#include "engine/scene/Layers.h"

namespace Game::Level {

namespace {

const bool named = [] {
    Engine::Layers::SetName(LevelLayers::Player, "Player");
    Engine::Layers::SetName(LevelLayers::LevelTrigger, "LevelTrigger");
    return true;
}();

}  // namespace

void LevelLayers::Apply() {
    (void)named;
    // Layer 8 alone gets false and keeps colliding; level triggers ignore even each other.
    for (int layer = 0; layer < Engine::Layers::kCount; ++layer)
        Engine::Physics::IgnoreLayerCollision(LevelTrigger, layer, layer != Player);
}

}  // namespace Game::Level
