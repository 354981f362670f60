/*
 * Overwrites the global look with one component's values; later edits to the component reach the
 * globals only after another Apply.
 */
#include "engine/graphics/SceneRenderSettings.h"

#include "engine/graphics/RenderSettings.h"

namespace Engine {

void SceneRenderSettings::Apply() const {
    RenderSettings::fog = fog;
    RenderSettings::fogColor = fogColor;
    RenderSettings::fogStartDistance = fogStartDistance;
    RenderSettings::fogEndDistance = fogEndDistance;
    RenderSettings::ambientLight = ambientLight;
    RenderSettings::skyColor = skyColor;
    RenderSettings::horizonColor = horizonColor;
    RenderSettings::groundColor = groundColor;
    // A null skybox is copied too, clearing one left by an earlier scene.
    RenderSettings::skybox = skybox;
}

}  // namespace Engine
