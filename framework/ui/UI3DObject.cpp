/*
 * Puts a 3D model under this object, scaled evenly to fit m_BorderBounds and centred on it. Each
 * setup path clears the old children, lets Place reset the new model's transform, then lets Fit
 * measure its meshes in world space and correct scale and position. That order matters, because
 * Fit relies on Place having put the model's origin on this object's own. A model with nothing to
 * measure is destroyed and m_model becomes null.
 */
#include "framework/ui/UI3DObject.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "framework/data/Items.h"

namespace Movra::UI {

namespace {

// All three axes must be flat, so a quad with extents (1, 1, 0) still counts as something to
// measure.
bool IsEmpty(const Engine::Bounds& b) { return b.extents.x <= 0.0f && b.extents.y <= 0.0f && b.extents.z <= 0.0f; }

// The world-space box around `local` as seen through `toWorld`.
Engine::Bounds ToWorld(const Engine::Bounds& local, const Engine::Matrix4x4& toWorld) {
    Engine::Vector3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (int i = 0; i < 8; ++i) {
        // The low three bits of i choose the signs, so i = 5 gives +x, -y, +z. All eight corners
        // are needed because rotation can make any of them the outermost.
        const Engine::Vector3 corner = local.center + local.extents * Engine::Vector3(i & 1 ? 1.0f : -1.0f,
                                                                                        i & 2 ? 1.0f : -1.0f,
                                                                                        i & 4 ? 1.0f : -1.0f);
        const Engine::Vector3 p = Engine::Vector3(toWorld * Engine::Vector4(corner, 1.0f));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return Engine::Bounds{(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

void Encapsulate(Engine::Bounds& into, const Engine::Bounds& b) {
    const Engine::Vector3 lo = glm::min(into.Min(), b.Min()), hi = glm::max(into.Max(), b.Max());
    into = Engine::Bounds{(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

// Deactivating first hides the model even when there is no current world to destroy it.
void DestroyModel(Engine::GameObject* model) {
    model->SetActive(false);
    if (auto* world = Engine::World::Current()) world->Destroy(model);
}

}  // namespace

bool UI3DObject::MeasureMeshes(Engine::GameObject* root, Engine::Bounds& out) {
    bool any = false;
    if (!root) return false;
    for (auto* renderer : root->GetComponentsInChildren<Engine::MeshRenderer>(true)) {
        Engine::Mesh* mesh = renderer->GetMesh();
        if (!mesh || mesh->VertexCount() == 0) continue;
        mesh->RecalculateBounds();
        if (IsEmpty(mesh->GetBounds())) continue;
        const Engine::Bounds world = ToWorld(mesh->GetBounds(), renderer->GetTransform()->LocalToWorldMatrix());
        // The first box replaces what the caller passed in, so bounds left from an earlier model
        // do not widen the result. When nothing is measured, out stays untouched.
        if (any) Encapsulate(out, world);
        else out = world;
        any = true;
    }
    return any;
}

void UI3DObject::ClearModel() {
    Engine::Transform* self = GetTransform();
    // Every child goes, not just m_model. Counting down keeps the remaining indices valid if a
    // child leaves the list along the way.
    for (int i = self->ChildCount() - 1; i >= 0; --i) DestroyModel(self->GetChild(i)->GetGameObject());
    m_model = nullptr;
}

Engine::GameObject* UI3DObject::Setup(const std::shared_ptr<Engine::TemplateAsset>& model) {
    // Null means no change: the current model stays and is returned.
    if (!model) return m_model.Get();
    ClearModel();
    Engine::GameObject* copy = Engine::Instantiate(model, GetGameObject());
    if (!copy) return nullptr;  // the template's errors are in the log
    return Place(copy, true) && Fit(copy, 1.0f) ? copy : nullptr;
}

// The model must not already be a child of this object, since ClearModel destroys the children
// before it is placed. From here on this object owns it, and a failed fit destroys it.
Engine::GameObject* UI3DObject::Setup(Engine::GameObject* model) {
    if (!model) return m_model.Get();
    ClearModel();
    return Place(model, true) && Fit(model, 1.0f) ? model : nullptr;
}

Engine::GameObject* UI3DObject::SetupInstance(Engine::GameObject* model,
                                              const Modules::Core::Modules::Scripts::Model::Item::IItemView& itemView) {
    if (!model) return nullptr;
    ClearModel();
    // The model's own scale is dropped to 1 here, unlike in Setup, so its size comes from the fit
    // and the item's multiplier alone.
    Place(model, false);
    Engine::Bounds probe;
    if (!MeasureMeshes(model, probe)) {
        Engine::Log::Error("Not found any renderer on {} - so just remove it", model->Name());
        DestroyModel(model);
        m_model = nullptr;
        return nullptr;
    }
    if (!Fit(model, itemView.MultipleScale())) return nullptr;
    // Applied after the fit, so size and centring are worked out for m_EulerAngles, not for this
    // rotation.
    if (itemView.NeedOverrideRotation()) model->GetTransform()->SetLocalEulerAngles(itemView.OverrideRotation());
    return model;
}

Engine::GameObject* UI3DObject::Place(Engine::GameObject* model, bool keepScale) {
    Engine::Transform* t = model->GetTransform();
    const Engine::Vector3 scale = t->LocalScale();
    t->SetParent(GetTransform(), false);
    t->SetLocalScale(keepScale ? scale : Engine::Vector3(1.0f));
    t->SetLocalPosition(Engine::Vector3(0.0f));
    t->SetLocalEulerAngles(m_EulerAngles);
    m_lastAngles = m_EulerAngles;
    m_model = model;
    return model;
}

bool UI3DObject::Fit(Engine::GameObject* model, float multiplier) {
    if (!MeasureMeshes(model, m_modelBounds)) {
        DestroyModel(model);
        m_model = nullptr;
        return false;
    }
    Engine::Transform* self = GetTransform();
    const Engine::Vector3 borderCentre = self->TransformPoint(m_BorderBounds.center);
    const Engine::Vector3 borderSize = self->TransformVector(m_BorderBounds.extents * 2.0f);
    const Engine::Vector3 modelSize = m_modelBounds.extents * 2.0f;
    float factor = std::numeric_limits<float>::max();
    // The tightest axis decides, which keeps proportions: a border of (2, 2, 2) and a model of (4,
    // 1, 0) give 0.5 and 2, so the factor is 0.5. The flat axis is skipped to avoid dividing by
    // zero, and abs covers border sizes that turn negative under rotation or mirroring.
    for (int axis = 0; axis < 3; ++axis)
        if (modelSize[axis] > 0.0f) factor = std::min(factor, std::abs(borderSize[axis] / modelSize[axis]));
    // The centre moves with the whole scale applied, multiplier included, so
    // it is that scale the placement uses.
    const float applied = factor * multiplier;
    Engine::Transform* t = model->GetTransform();
    t->SetLocalScale(t->LocalScale() * applied);
    const Engine::Vector3 origin = self->Position();
    // Scaling about the origin moves the model's centre to origin + applied * (centre - origin),
    // and the offset covers the rest of the way. With the origin at 0, a border centre of 1, a
    // model centre of 4 and a scale of 0.5, the centre lands on 2 and the offset is -1.
    const Engine::Vector3 offset = borderCentre - origin - applied * (m_modelBounds.center - origin);
    // The offset is a direction, so w = 0 keeps this object's translation out of the conversion to
    // local space.
    t->SetLocalPosition(Engine::Vector3(self->WorldToLocalMatrix() * Engine::Vector4(offset, 0.0f)));
    return true;
}

}  // namespace Movra::UI
