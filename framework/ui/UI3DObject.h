#pragma once

#include <memory>

#include "engine/core/Math.h"
#include "engine/graphics/Mesh.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace Engine {
class GameObject;
class TemplateAsset;
}  // namespace Engine

namespace Modules::Core::Modules::Scripts::Model::Item {
class IItemView;
}

namespace Movra::UI {

// Places a 3D model inside the interface: the model is scaled uniformly to
// fit m_BorderBounds (a box in this component's local space) and moved so
// that its mesh bounds are centred in it.
class UI3DObject final : public Engine::Component {
public:
    std::string TypeName() const override { return "UI3DObject"; }

    // ---- editor data ----
    Engine::Bounds m_BorderBounds{Engine::Vector3(0.0f), Engine::Vector3(0.5f)};
    Engine::Vector3 m_EulerAngles{0.0f};

    // A new copy of `model` under this component, fitted. Null template: the
    // previous model's root stays (and is answered).
    Engine::GameObject* Setup(const std::shared_ptr<Engine::TemplateAsset>& model);
    // The object itself moved under this component, fitted.
    Engine::GameObject* Setup(Engine::GameObject* model);
    // `model` moved under this component at scale 1, fitted and scaled by the
    // view's multiplier; the view may override its rotation.
    Engine::GameObject* SetupInstance(Engine::GameObject* model, const Modules::Core::Modules::Scripts::Model::Item::IItemView& itemView);
    // Removes every child (and so the model).
    void ClearModel();

    Engine::GameObject* Model() const { return m_model.Get(); }
    // World-space bounds of the model's meshes as last measured (before fitting).
    const Engine::Bounds& ModelBounds() const { return m_modelBounds; }
    // The union of the world-space bounds of every mesh under `root`; false when there is none.
    static bool MeasureMeshes(Engine::GameObject* root, Engine::Bounds& out);

private:
    Engine::GameObject* Place(Engine::GameObject* model, bool keepScale);
    bool Fit(Engine::GameObject* model, float multiplier);
    Engine::Ref<Engine::GameObject> m_model;
    Engine::Bounds m_modelBounds;
    Engine::Vector3 m_lastAngles{0.0f};
};

}  // namespace Movra::UI
