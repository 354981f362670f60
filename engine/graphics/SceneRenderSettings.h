#pragma once

#include <memory>

#include "engine/core/Math.h"
#include "engine/graphics/Material.h"
#include "engine/scene/Component.h"

namespace Engine {

// A scene's fog, ambient light and sky, as authored in its file. The values
// are the scene's own; they become the global RenderSettings when the
// component is enabled, so the scene loaded last sets the look.
class SceneRenderSettings final : public Component {
public:
    std::string TypeName() const override { return "RenderSettings"; }

    bool fog = false;
    Color fogColor{0.75f, 0.82f, 0.9f, 1.0f};
    float fogStartDistance = 20.0f;
    float fogEndDistance = 80.0f;
    Color ambientLight{0.38f, 0.4f, 0.46f, 1.0f};
    Color skyColor{0.32f, 0.55f, 0.9f, 1.0f};
    Color horizonColor{0.78f, 0.86f, 0.95f, 1.0f};
    Color groundColor{0.42f, 0.42f, 0.45f, 1.0f};
    std::shared_ptr<Material> skybox;  // null: the three colours above

    // Copies the values into RenderSettings.
    void Apply() const;

protected:
    void OnEnable() override { Apply(); }
};

}  // namespace Engine
