/*
 * Builds the demonstration world and its UI in code. The world comes first: sky and fog, lit
 * primitives, a procedurally rippling sheet, a particle fountain and a main camera driven by a
 * virtual one. A second camera draws a small figure on a separate layer into a texture, which is
 * registered as a sprite. The UI is built afterwards and finds that picture by the sprite's name,
 * so the name is the only link between the two halves. Motion comes from small components that
 * advance with the engine's clock.
 */
#include "app/DemoScene.h"

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/graphics/RenderSettings.h"
#include "engine/graphics/Sprites.h"
#include "engine/graphics/VirtualCamera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace App {

namespace {

using Engine::Color;
using Engine::GameObject;
using Engine::Material;
using Engine::PrimitiveType;
using Engine::Vector2;
using Engine::Vector3;

// Used both as a layer index and as a bit position in culling masks: index 8 becomes the mask 1u
// << 8, which is 256.
constexpr int kPreviewLayer = 8;

// Each call makes a new material, so recolouring one object never affects another, even where the
// names match, as with the far posts.
std::shared_ptr<Material> Paint(const char* name, Color color) {
    auto material = std::make_shared<Material>(name);
    material->color = color;
    return material;
}

// Turns its object about a world axis.
class Spin final : public Engine::Component {
public:
    explicit Spin(Vector3 degreesPerSecond) : m_speed(degreesPerSecond) {}
    std::string TypeName() const override { return "DemoSpin"; }

protected:
    // Scaling by the frame's duration keeps the speed independent of frame rate: 25 degrees per
    // second over a 0.02 s frame turns the object by 0.5 degrees.
    void Update() override { GetTransform()->Rotate(m_speed * Engine::Time::deltaTime, false); }

private:
    Vector3 m_speed;
};

// A sheet whose vertices ripple every frame, normals recalculated each time.
class Ripple final : public Engine::Component {
public:
    std::string TypeName() const override { return "DemoRipple"; }

    // Call this once, straight after adding the component and with a positive cell count. Update
    // dereferences the mesh made here, the rest positions are appended rather than replaced, and
    // the count is a divisor.
    void Build(int cells) {
        m_cells = cells;
        m_mesh = std::make_shared<Engine::Mesh>("Ripple");
        std::vector<uint32_t> triangles;
        // Lays out (cells + 1) squared vertices row by row, x and z running from -0.5 to 0.5; 24
        // cells give 625 vertices. The triangle indices below depend on this order.
        for (int i = 0; i <= cells; ++i)
            for (int j = 0; j <= cells; ++j)
                m_rest.emplace_back(static_cast<float>(j) / cells - 0.5f, 0.0f, static_cast<float>(i) / cells - 0.5f);
        for (int i = 0; i < cells; ++i) {
            for (int j = 0; j < cells; ++j) {
                // The corner a and the corner b one row further on define a cell. With 24 cells,
                // row 1 and column 2 give a = 27 and b = 52, hence the triangles 27, 52, 53 and
                // 27, 53, 28.
                const uint32_t a = i * (cells + 1) + j, b = a + cells + 1;
                triangles.insert(triangles.end(), {a, b, b + 1, a, b + 1, a + 1});
            }
        }
        // The working copy keeps its x and z from here on; Update rewrites only y, always
        // computing it from the untouched rest positions so that errors cannot build up.
        m_work = m_rest;
        m_mesh->SetVertices(m_work);
        m_mesh->SetTriangles(triangles);
        m_mesh->RecalculateNormals();
        GetGameObject()->AddComponent<Engine::MeshFilter>(m_mesh);
    }

protected:
    void Update() override {
        const float t = static_cast<float>(Engine::Time::time);
        for (size_t i = 0; i < m_rest.size(); ++i) {
            const Vector3& p = m_rest[i];
            const float r = std::sqrt(p.x * p.x + p.z * p.z);
            // The phase makes rings travel outwards, and the last factor fades them with distance.
            // At r = 0.25 the fade is 0.6, so the height stays within 0.036; from r = 0.625
            // outwards it is zero, which keeps the corners still.
            m_work[i].y = 0.06f * std::sin(r * 18.0f - t * 4.0f) * (1.0f - std::min(r * 1.6f, 1.0f));
        }
        // The normals are derived from the vertex positions, so the new positions must be set
        // first.
        m_mesh->SetVertices(m_work);
        m_mesh->RecalculateNormals();
    }

private:
    int m_cells = 0;
    std::shared_ptr<Engine::Mesh> m_mesh;
    std::vector<Vector3> m_rest, m_work;
};

// Position and scale are local: with a parent they are relative to it, as for the preview figure
// and its head.
GameObject* Primitive(PrimitiveType type, std::shared_ptr<Material> material, Vector3 position, Vector3 scale,
                      GameObject* parent = nullptr) {
    GameObject* go = Engine::CreatePrimitiveObject(type, std::move(material), parent);
    go->GetTransform()->SetLocalPosition(position);
    go->GetTransform()->SetLocalScale(scale);
    return go;
}

// The object must already have a RectTransform, since the lookup is not checked. Where both
// anchors coincide, the last argument is the plain size; where they are apart, it is added to the
// span between them.
Engine::UI::RectTransform* Place(GameObject* go, Vector2 anchorMin, Vector2 anchorMax, Vector2 position, Vector2 size) {
    auto* rect = go->GetComponent<Engine::UI::RectTransform>();
    rect->anchorMin = anchorMin;
    rect->anchorMax = anchorMax;
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
    return rect;
}

void BuildWorld() {
    Engine::RenderSettings::fog = true;
    // The same colour as the sky's horizon below, so distant objects fade into the background.
    // Change the two together.
    Engine::RenderSettings::fogColor = Color(0.78f, 0.86f, 0.95f, 1.0f);
    Engine::RenderSettings::fogStartDistance = 10.0f;
    Engine::RenderSettings::fogEndDistance = 42.0f;
    auto sky = std::make_shared<Material>("Demo Sky");
    sky->SetColor("_SkyColor", Color(0.24f, 0.47f, 0.86f));
    sky->SetColor("_HorizonColor", Color(0.78f, 0.86f, 0.95f));
    sky->SetColor("_GroundColor", Color(0.45f, 0.5f, 0.5f));
    Engine::RenderSettings::skybox = sky;

    GameObject* sun = GameObject::Create("Directional Light");
    sun->GetTransform()->SetEulerAngles(Vector3(50.0f, -35.0f, 0.0f));
    sun->AddComponent<Engine::Light>();

    GameObject* ground = Primitive(PrimitiveType::Plane, Paint("Ground", Color(0.42f, 0.66f, 0.38f)),
                                   Vector3(0, 0, 8), Vector3(6, 1, 6));
    ground->GetComponent<Engine::MeshRenderer>()->shadowCastingMode = Engine::ShadowCastingMode::Off;

    Primitive(PrimitiveType::Cube, Paint("Crate", Color(0.86f, 0.32f, 0.24f)), Vector3(-2.2f, 0.6f, 1.5f),
              Vector3(1.2f))
        ->AddComponent<Spin>(Vector3(0, 25, 0));
    Primitive(PrimitiveType::Sphere, Paint("Ball", Color(0.25f, 0.5f, 0.95f)), Vector3(0.0f, 0.75f, 0.0f),
              Vector3(1.5f));
    Primitive(PrimitiveType::Capsule, Paint("Pill", Color(0.98f, 0.8f, 0.2f)), Vector3(2.3f, 1.0f, 1.2f),
              Vector3(0.8f));
    Primitive(PrimitiveType::Cylinder, Paint("Post", Color(0.9f, 0.9f, 0.92f)), Vector3(-1.0f, 1.0f, 6.0f),
              Vector3(0.7f, 1.0f, 0.7f));
    Primitive(PrimitiveType::Torus, Paint("Ring", Color(0.75f, 0.3f, 0.85f)), Vector3(1.4f, 2.6f, 5.0f),
              Vector3(1.6f))
        ->AddComponent<Spin>(Vector3(40, 0, 20));
    // Far-off posts show the fog.
    for (int i = 0; i < 6; ++i)
        Primitive(PrimitiveType::Cube, Paint("Far", Color(0.8f, 0.45f, 0.3f)),
                  Vector3(-6.0f + 2.5f * i, 1.5f, 18.0f + 5.0f * i), Vector3(1.0f, 3.0f, 1.0f));

    GameObject* sheet = GameObject::Create("Ripple");
    sheet->GetTransform()->SetPosition(Vector3(0.0f, 0.05f, 3.6f));
    // The sheet is one unit wide, so this makes it 3 by 2; leaving y at 1 keeps the ripple heights
    // as computed.
    sheet->GetTransform()->SetLocalScale(Vector3(3.0f, 1.0f, 2.0f));
    sheet->AddComponent<Ripple>()->Build(24);
    auto sheetMaterial = Paint("Trampoline", Color(0.15f, 0.75f, 0.8f));
    // Ripple adds only the mesh filter, so the renderer and its material are added here.
    sheet->AddComponent<Engine::MeshRenderer>(sheetMaterial);

    GameObject* fountain = GameObject::Create("Fountain");
    fountain->GetTransform()->SetPosition(Vector3(-2.0f, 0.2f, 4.5f));
    auto* ps = fountain->AddComponent<Engine::ParticleSystem>();
    ps->coneAngle = 20.0f;
    ps->startSpeed = 4.0f;
    ps->gravityModifier = 0.6f;
    ps->startLifetime = 1.4f;
    ps->startSize = 0.22f;
    // At 60 particles a second, each living 1.4 s, about 84 are alive at once, besides the opening
    // burst.
    ps->rateOverTime = 60.0f;
    ps->bursts = {{0.0f, 20}};
    ps->startColor = Color(1.0f, 0.85f, 0.3f, 1.0f);
    ps->endColor = Color(1.0f, 0.3f, 0.1f, 0.0f);

    // The main camera follows a virtual camera shot through its brain.
    GameObject* target = GameObject::Create("Camera Target");
    target->GetTransform()->SetPosition(Vector3(0.0f, 1.6f, 3.0f));
    GameObject* cameraObject = GameObject::Create("Main Camera");
    cameraObject->SetTag("MainCamera");
    auto* camera = cameraObject->AddComponent<Engine::Camera>();
    camera->fieldOfView = 60.0f;
    // Clears just the preview bit and leaves the other layers visible, so the main camera does not
    // draw the preview figure.
    camera->cullingMask &= ~(1u << kPreviewLayer);
    cameraObject->AddComponent<Engine::CameraBrain>();
    GameObject* shot = GameObject::Create("Overview Shot");
    auto* vc = shot->AddComponent<Engine::VirtualCamera>();
    vc->follow = target->GetTransform();
    vc->lookAt = target->GetTransform();
    // Measured from the target at (0, 1.6, 3), this puts the shot at (0, 4, -5.5), looking
    // slightly down at the scene.
    vc->followOffset = Vector3(0.0f, 2.4f, -8.5f);
    vc->fieldOfView = 58.0f;

    // An off-screen preview: a spinning figure far away, on its own layer, seen by an orthographic camera.
    Engine::Layers::SetName(kPreviewLayer, "Preview");
    GameObject* stage = GameObject::Create("Preview Stage");
    stage->GetTransform()->SetPosition(Vector3(100.0f, 0.0f, 0.0f));
    // The layer is set on the stage and on each object under it separately. A new visible part
    // needs its own call, or the preview camera's mask will leave it out.
    stage->SetLayer(kPreviewLayer);
    GameObject* figure = Primitive(PrimitiveType::Capsule, Paint("Hero", Color(0.95f, 0.5f, 0.2f)), Vector3(0, 1, 0),
                                   Vector3(1.0f), stage);
    figure->SetLayer(kPreviewLayer);
    // Turning about z, the preview camera's viewing axis, makes the figure wheel round within the
    // picture, carrying its child head along.
    figure->AddComponent<Spin>(Vector3(0, 0, 60));
    GameObject* head = Primitive(PrimitiveType::Sphere, Paint("Head", Color(1.0f, 0.85f, 0.7f)), Vector3(0, 1.35f, 0),
                                 Vector3(0.9f), figure);
    head->SetLayer(kPreviewLayer);
    auto target1024 = std::make_shared<Engine::RenderTexture>(1024, 1024, 24, 2);
    GameObject* previewCamera = GameObject::Create("Preview Camera", stage);
    previewCamera->SetLayer(kPreviewLayer);
    previewCamera->GetTransform()->SetLocalPosition(Vector3(0.0f, 1.0f, -5.0f));
    auto* pc = previewCamera->AddComponent<Engine::Camera>();
    pc->orthographic = true;
    // Half the height of the view. The head's centre is 1.35 from the pivot and its radius 0.45,
    // together 1.8, so the head just stays in the picture through a full turn.
    pc->orthographicSize = 1.8f;
    pc->clearFlags = Engine::CameraClearFlags::SolidColor;
    pc->backgroundColor = Color(0.18f, 0.2f, 0.3f, 1.0f);
    // Assigned outright, unlike the main camera's mask: this camera draws the preview layer and
    // nothing else.
    pc->cullingMask = 1u << kPreviewLayer;
    pc->targetTexture = target1024;
    // The name must match the one given to the preview image in BuildUi.
    Engine::Sprites::Register("DemoPreview", target1024);
}

void BuildUi() {
    namespace UI = Engine::UI;
    GameObject::Create("EventSystem")->AddComponent<UI::EventSystem>();
    GameObject* canvasObject = UI::CreateUIObject("Canvas", nullptr);
    canvasObject->AddComponent<UI::Canvas>();
    auto* scaler = canvasObject->AddComponent<UI::CanvasScaler>();
    scaler->referenceResolution = Vector2(540.0f, 960.0f);
    // Halfway between matching width and matching height, so both dimensions of the reference
    // resolution influence the scale.
    scaler->matchWidthOrHeight = 0.5f;

    GameObject* panel = UI::CreateUIObject("Panel", canvasObject);
    Place(panel, Vector2(0.5f, 1.0f), Vector2(0.5f, 1.0f), Vector2(0.0f, -190.0f), Vector2(460.0f, 330.0f));
    panel->AddComponent<UI::Image>()->color = Color(0.08f, 0.1f, 0.18f, 0.78f);

    GameObject* title = UI::CreateUIObject("Title", panel);
    // Anchored across the panel's full width, so the negative width is an inset: 460 - 20 leaves
    // 440.
    Place(title, Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f), Vector2(0.0f, -45.0f), Vector2(-20.0f, 70.0f));
    auto* text = title->AddComponent<UI::Text>();
    text->text = "Ragflip";
    text->fontSize = 56.0f;
    text->alignment = UI::TextAnchor::MiddleCenter;
    text->color = Color(1.0f, 0.93f, 0.55f, 1.0f);

    GameObject* preview = UI::CreateUIObject("Preview", panel);
    Place(preview, Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f), Vector2(120.0f, 120.0f), Vector2(190.0f, 190.0f));
    auto* image = preview->AddComponent<UI::Image>();
    image->sprite.name = "DemoPreview";

    GameObject* button = UI::CreateUIObject("Play Button", panel);
    Place(button, Vector2(1.0f, 0.0f), Vector2(1.0f, 0.0f), Vector2(-115.0f, 70.0f), Vector2(190.0f, 72.0f));
    button->AddComponent<UI::Image>()->color = Color(0.2f, 0.72f, 0.35f, 1.0f);
    auto* clickable = button->AddComponent<UI::Button>();
    // The handler captures nothing, so it does not depend on the lifetime of the local pointers
    // here.
    clickable->onClick.Add([] { Engine::Log::Info("Demo: Play pressed"); });
    GameObject* label = UI::CreateUIObject("Label", button);
    label->GetComponent<UI::RectTransform>()->StretchToParent();
    auto* labelText = label->AddComponent<UI::Text>();
    labelText->text = "Play";
    labelText->fontSize = 34.0f;
    labelText->alignment = UI::TextAnchor::MiddleCenter;
    labelText->color = Color(1, 1, 1, 1);
}

}  // namespace

// The world goes first because it registers the sprite the UI refers to. Each call creates a fresh
// set of objects, so a second call would duplicate the scene, cameras included.
void BuildDemoScene() {
    BuildWorld();
    BuildUi();
}

}  // namespace App
