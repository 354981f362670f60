/*
 * Works out the sky gradient and fog strength from the global settings and restores their starting
 * values.
 */
#include "engine/graphics/RenderSettings.h"

#include <algorithm>

namespace Engine {

RenderSettings::Sky RenderSettings::CurrentSky() {
    if (!skybox) return {skyColor, horizonColor, groundColor};
    const Color plain = skybox->color;
    return {skybox->GetColor("_SkyColor", plain), skybox->GetColor("_HorizonColor", plain),
            skybox->GetColor("_GroundColor", plain)};
}

float RenderSettings::FogFactor(float distance) {
    // Equal or reversed distances would divide by zero or flip the ramp, so fog becomes a hard
    // step at the end distance. With 20 and 80, a distance of 50 gives 0.5.
    if (fogEndDistance <= fogStartDistance) return distance >= fogEndDistance ? 1.0f : 0.0f;
    return std::clamp((distance - fogStartDistance) / (fogEndDistance - fogStartDistance), 0.0f, 1.0f);
}

// Repeats the header's initial values, so the two must change together.
void RenderSettings::Reset() {
    fog = false;
    fogColor = Color(0.75f, 0.82f, 0.9f, 1.0f);
    fogStartDistance = 20.0f;
    fogEndDistance = 80.0f;
    ambientLight = Color(0.38f, 0.4f, 0.46f, 1.0f);
    skybox.reset();
    skyColor = Color(0.32f, 0.55f, 0.9f, 1.0f);
    horizonColor = Color(0.78f, 0.86f, 0.95f, 1.0f);
    groundColor = Color(0.42f, 0.42f, 0.45f, 1.0f);
}

}  // namespace Engine
