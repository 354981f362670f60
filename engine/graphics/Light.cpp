/*
 * Keeps each light registered for its lifetime, so the main light is the first usable one in the
 * registry.
 */
#include "engine/graphics/Light.h"

#include "engine/graphics/Registry.h"

namespace Engine {

Light::Light() { Registry<Light>::Add(this); }
Light::~Light() { Registry<Light>::Remove(this); }

Light* Light::Main() {
    for (Light* light : Registry<Light>::All())
        if (light->IsActiveAndEnabled()) return light;
    return nullptr;
}

}  // namespace Engine
