/*
 * Hands the owning object to the current world when the component starts; with no current world it
 * logs a warning and does nothing else.
 */
#include "framework/commands/DontDestroyOnLoad.h"

#include "engine/core/Log.h"
#include "engine/scene/World.h"

namespace Movra::Core::Commands {

void DontDestroyOnLoad::Start() {
    Engine::World* world = Engine::World::Current();
    if (!world) {
        Engine::Log::Warning("DontDestroyOnLoad started without a world; the object is not kept.");
        return;
    }
    world->DontDestroyOnLoad(GetGameObject());
}

}  // namespace Movra::Core::Commands
