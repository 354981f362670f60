#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace Engine {

enum class LightShadows { None, Hard };

// The scene's directional light: it shines along its transform's forward
// (+Z). The renderer uses the first active one.
class Light final : public Component {
public:
    Light();
    ~Light() override;
    std::string TypeName() const override { return "Light"; }

    Color color{1.0f, 0.96f, 0.9f, 1.0f};
    float intensity = 1.0f;
    LightShadows shadows = LightShadows::Hard;
    float shadowStrength = 0.6f;  // 0: no darkening, 1: black shadows

    // The first active and enabled light, or null.
    static Light* Main();
};

}  // namespace Engine
