/*
 * Loads a whole stage from JSON text and follows it through to what a renderer would use. The text
 * becomes a template, the template becomes live objects, and the test then looks up components by
 * child name and compares their fields with the values written in the JSON. It also checks what
 * loading leaves in process-wide places: the sprite registry, the main camera and light, and the
 * render settings. At the end the loaded camera, mesh and transform are combined into a culling
 * test and a viewport projection.
 */
#include <gtest/gtest.h>

#include "engine/graphics/Camera.h"
#include "engine/graphics/Frustum.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/graphics/RenderSettings.h"
#include "engine/graphics/Sprites.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/VirtualCamera.h"
#include "engine/scene/Transform.h"
#include "tests/engine/scene/AssetFixture.h"

using Engine::Camera;
using Engine::Color;
using Engine::GameObject;
using Engine::Vector3;

namespace {

// Instantiating the stage writes fog and sky into static render settings that outlive the objects.
// Resetting them when the fixture goes away keeps this look out of tests that run later in the
// same process.
struct GraphicsTemplate : TestSupport::AssetFixture {
    ~GraphicsTemplate() override { Engine::RenderSettings::Reset(); }
};

// A stage as an author writes it: the scene's look, a camera with a brain, a
// light, a lit crate, a burst of sparks and a shot that follows the crate.
constexpr const char* kStage = R"({"name": "Stage", "components": [
    {"type": "RenderSettings", "fields": {"fog": true, "fogStartDistance": 5, "fogEndDistance": 50,
                                          "skyColor": "#3366cc"}}],
  "children": [
    {"name": "Eye", "position": [0, 0, -8], "components": [
        {"type": "Camera", "fields": {"fieldOfView": 50, "nearClipPlane": 0.1, "farClipPlane": 100,
                                      "clearFlags": "SolidColor", "backgroundColor": "#102030"}},
        {"type": "CameraBrain", "fields": {"defaultBlendTime": 0.5}}]},
    {"name": "Preview", "position": [0, 1, -5], "components": [
        {"type": "Camera", "fields": {"orthographic": true, "orthographicSize": 1.8, "cullingMask": 256,
                                      "targetTexture": {"width": 256, "height": 128, "antiAliasing": 2,
                                                        "sprite": "Test.StagePreview"}}}]},
    {"name": "Sun", "rotation": [50, -30, 0], "components": [
        {"type": "Light", "fields": {"intensity": 1.2, "shadows": "None", "shadowStrength": 0.4}}]},
    {"name": "Crate", "id": "crate", "components": [
        {"type": "MeshFilter", "fields": {"mesh": "Cube"}},
        {"type": "MeshRenderer", "fields": {"material": {"name": "Crate", "color": "#ff8800", "transparent": true,
                                                         "floats": {"_Transparency": 0.5},
                                                         "colors": {"_Emission": [1, 0, 0]}},
                                            "shadowCastingMode": "Off"}}]},
    {"name": "Sparks", "components": [
        {"type": "ParticleSystem", "fields": {"playOnAwake": false, "bursts": [{"time": 0, "count": 5}],
                                              "coneAngle": 30, "material": {"unlit": true}}}]},
    {"name": "Shot", "components": [
        {"type": "VirtualCamera", "fields": {"priority": 20, "follow": {"object": "crate"},
                                             "lookAt": {"object": "crate"}, "fieldOfView": 40}}]}
  ]})";

}  // namespace

TEST_F(GraphicsTemplate, AStageLoadsWithEveryFieldInPlaceAndTheCameraSeesTheCrate) {
    auto t = Template(kStage, "stage.json");
    Engine::InstantiateResult result = Engine::TryInstantiate(*t);
    // The lines below dereference the root, so a failed load has to end the test here, with the
    // first load error as the message.
    ASSERT_TRUE(result) << (result.errors.empty() ? "" : result.errors.front());
    GameObject* root = result.Root();

    auto* camera = root->FindChild("Eye")->GetComponent<Camera>();
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 50.0f);
    EXPECT_FLOAT_EQ(camera->nearClipPlane, 0.1f);
    EXPECT_EQ(camera->clearFlags, Engine::CameraClearFlags::SolidColor);
    // The last two hex digits of #102030 are blue, 0x30 or 48 of 255, about 0.188.
    EXPECT_NEAR(camera->backgroundColor.b, 0x30 / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(root->FindChild("Eye")->GetComponent<Engine::CameraBrain>()->DefaultBlendTime(), 0.5f);

    // The preview camera draws into its own target, shown by UI images under the sprite's name.
    auto* preview = root->FindChild("Preview")->GetComponent<Camera>();
    ASSERT_NE(preview->targetTexture, nullptr);
    EXPECT_EQ(preview->targetTexture->Width(), 256);
    EXPECT_EQ(preview->targetTexture->Height(), 128);
    EXPECT_EQ(preview->targetTexture->AntiAliasing(), 2);
    EXPECT_EQ(preview->cullingMask, 256u);
    // The name given in the JSON must lead to the very same texture object the camera draws into,
    // not to a copy.
    EXPECT_EQ(Engine::Sprites::Find("Test.StagePreview", ""), preview->targetTexture);
    // Two cameras are loaded, and Eye, which has no target texture, is the one that counts as
    // main.
    EXPECT_EQ(Camera::Main(), camera);
    // The registry is global, so the entry this stage added is taken out again by hand.
    Engine::Sprites::Unregister("Test.StagePreview");

    auto* light = root->FindChild("Sun")->GetComponent<Engine::Light>();
    EXPECT_FLOAT_EQ(light->intensity, 1.2f);
    EXPECT_EQ(light->shadows, Engine::LightShadows::None);
    EXPECT_EQ(Engine::Light::Main(), light);

    GameObject* crate = root->FindChild("Crate");
    auto* renderer = crate->GetComponent<Engine::MeshRenderer>();
    ASSERT_NE(renderer->GetMaterial(), nullptr);
    const Engine::Material& material = *renderer->GetMaterial();
    EXPECT_EQ(material.Name(), "Crate");
    EXPECT_FLOAT_EQ(material.color.r, 1.0f);
    EXPECT_TRUE(material.transparent);
    // Material values without a field of their own travel in the floats and colors maps and are
    // read back by property name.
    EXPECT_FLOAT_EQ(material.GetFloat("_Transparency"), 0.5f);
    EXPECT_FLOAT_EQ(material.GetColor("_Emission").r, 1.0f);
    EXPECT_EQ(renderer->shadowCastingMode, Engine::ShadowCastingMode::Off);
    ASSERT_NE(renderer->GetMesh(), nullptr);
    EXPECT_EQ(renderer->GetMesh()->VertexCount(), Engine::Mesh::CreatePrimitive(Engine::PrimitiveType::Cube)->VertexCount());

    auto* sparks = root->FindChild("Sparks")->GetComponent<Engine::ParticleSystem>();
    ASSERT_EQ(sparks->bursts.size(), 1u);
    EXPECT_EQ(sparks->bursts[0].count, 5);
    EXPECT_FLOAT_EQ(sparks->coneAngle, 30.0f);
    ASSERT_NE(sparks->material, nullptr);
    EXPECT_TRUE(sparks->material->unlit);

    auto* shot = root->FindChild("Shot")->GetComponent<Engine::VirtualCamera>();
    EXPECT_EQ(shot->Priority(), 20);
    // The JSON names the target by the id "crate", and the reference has to resolve to the
    // transform of the object created in this load.
    EXPECT_EQ(shot->follow.Get(), crate->GetTransform());
    EXPECT_EQ(shot->lookAt.Get(), crate->GetTransform());

    // Enabling the settings made them the scene's look.
    EXPECT_TRUE(Engine::RenderSettings::fog);
    EXPECT_FLOAT_EQ(Engine::RenderSettings::fogEndDistance, 50.0f);
    EXPECT_NEAR(Engine::RenderSettings::CurrentSky().sky.b, 0xcc / 255.0f, 1e-6f);

    // What the renderer culls with: the crate ahead is drawn, centred on screen...
    const float aspect = 9.0f / 16.0f;
    // Both matrices are read anew on each call, so the second call sees the crate's new position
    // without rebuilding anything by hand.
    auto seen = [&] {
        const Engine::Frustum frustum(camera->ProjectionMatrix(aspect) * camera->ViewMatrix());
        return frustum.Sees(renderer->GetMesh()->GetBounds(), crate->GetTransform()->LocalToWorldMatrix());
    };
    EXPECT_TRUE(seen());
    // Crate at the origin, camera at z = -8 looking down +Z: the middle of the viewport is (0.5,
    // 0.5) and z is the distance in front of the camera, 8.
    const Vector3 onScreen = camera->WorldToViewportPoint(crate->GetTransform()->Position(), aspect);
    EXPECT_NEAR(onScreen.x, 0.5f, 1e-4f);
    EXPECT_NEAR(onScreen.y, 0.5f, 1e-4f);
    EXPECT_NEAR(onScreen.z, 8.0f, 1e-4f);
    // ...and behind the camera it is not.
    crate->GetTransform()->SetLocalPosition(Vector3(0, 0, -20));
    // The crate at z = -20 is now 12 units behind the camera at z = -8.
    EXPECT_FALSE(seen());
}
