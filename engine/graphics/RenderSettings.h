#pragma once

#include <memory>

#include "engine/core/Math.h"
#include "engine/graphics/Material.h"

namespace Engine {

// Scene-wide look: linear fog, ambient light and the sky. The sky is a
// vertical gradient; a skybox material overrides it with its "_SkyColor",
// "_HorizonColor" and "_GroundColor" (its plain colour when it has none).
struct RenderSettings {
    static inline bool fog = false;
    static inline Color fogColor{0.75f, 0.82f, 0.9f, 1.0f};
    static inline float fogStartDistance = 20.0f;
    static inline float fogEndDistance = 80.0f;
    static inline Color ambientLight{0.38f, 0.4f, 0.46f, 1.0f};
    static inline std::shared_ptr<Material> skybox;
    static inline Color skyColor{0.32f, 0.55f, 0.9f, 1.0f};
    static inline Color horizonColor{0.78f, 0.86f, 0.95f, 1.0f};
    static inline Color groundColor{0.42f, 0.42f, 0.45f, 1.0f};

    struct Sky {
        Color sky, horizon, ground;
    };
    // The gradient in force (from the skybox material when there is one).
    static Sky CurrentSky();
    // 0 at fogStartDistance or nearer, 1 at fogEndDistance or farther.
    static float FogFactor(float distance);
    static void Reset();
};

}  // namespace Engine
