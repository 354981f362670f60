// What templates and scenes can say about meshes, materials, cameras, lights,
// particles and the scene's look. Every colour is non-negative (above 1 is a
// bright light, below 0 means nothing), every angle of view lies in (0, 180).

#include <algorithm>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "engine/graphics/Camera.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/graphics/SceneRenderSettings.h"
#include "engine/graphics/Sprites.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/VirtualCamera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"

namespace Engine {

namespace {

// Both ends are excluded because a perspective projection uses tan(angle / 2), which is 0 at 0
// degrees and unbounded at 180.
constexpr ValueRange kViewAngle{.min = 0.0, .max = 180.0, .minExclusive = true, .maxExclusive = true};

// A camera's off-screen target, made when the template is read. With a
// `sprite` name, UI images show it by that name.
struct RenderTargetSettings {
    // Plain values only; the texture itself is made from them in the Camera's "targetTexture"
    // setter.
    int width = 512;
    int height = 512;
    int depthBits = 24;
    int antiAliasing = 1;
    // While this is empty the texture is not registered under any sprite name.
    std::string sprite;
};

// Backs the checks whose valid values are separate numbers. A range could not express them: 3 lies
// between 1 and 8 but is not an accepted antiAliasing value.
bool OneOf(int value, std::initializer_list<int> allowed) {
    return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

// Returns a copy, so changing the result's colours or named values leaves the component's material
// alone. A null pointer reads as a default-constructed material.
Material MaterialOrDefault(const std::shared_ptr<Material>& material) { return material ? *material : Material(); }

// Each call makes a new heap object, so a component set through one of the setters below owns a
// material that no other component holds.
std::shared_ptr<Material> Shared(Material material) { return std::make_shared<Material>(std::move(material)); }

}  // namespace

// Pairs each enumerator with its text. A new primitive needs an entry here to be named in data,
// and a case in Mesh::CreatePrimitive to be built.
RAGFLIP_ENUM(PrimitiveType, {"Sphere", PrimitiveType::Sphere}, {"Capsule", PrimitiveType::Capsule},
             {"Cylinder", PrimitiveType::Cylinder}, {"Cube", PrimitiveType::Cube}, {"Plane", PrimitiveType::Plane},
             {"Quad", PrimitiveType::Quad}, {"Torus", PrimitiveType::Torus});
RAGFLIP_ENUM(ShadowCastingMode, {"Off", ShadowCastingMode::Off}, {"On", ShadowCastingMode::On});
RAGFLIP_ENUM(CameraClearFlags, {"Skybox", CameraClearFlags::Skybox}, {"SolidColor", CameraClearFlags::SolidColor},
             {"Depth", CameraClearFlags::Depth}, {"Nothing", CameraClearFlags::Nothing});
RAGFLIP_ENUM(LightShadows, {"None", LightShadows::None}, {"Hard", LightShadows::Hard});

// Written inline where a renderer, a particle system or the sky uses it:
// {"color": "#ff8800", "transparent": true, "floats": {"_Glossiness": 0.4}}.
RAGFLIP_RECORD(Material, "Material")
    .Property("name", &Material::Name, &Material::SetName)
    .Field("color", &Material::color).NonNegative()
    .Field("mainTextureOffset", &Material::mainTextureOffset)
    .Field("mainTextureScale", &Material::mainTextureScale)
    .Field("transparent", &Material::transparent)
    .Field("unlit", &Material::unlit)
    .Property<std::map<std::string, float>>("floats",
                                            [](Material& m, const std::map<std::string, float>& values) {
                                                // Adds or overwrites by name; floats already on the
                                                // material and absent from the map keep their
                                                // values.
                                                for (const auto& [name, value] : values) m.SetFloat(name, value);
                                            })
    .Property<std::map<std::string, Color>>("colors",
                                            [](Material& m, const std::map<std::string, Color>& values) {
                                                // SetColor routes the name "_Color" to the
                                                // material's main colour, so an entry of that name
                                                // writes the same member as the "color" key.
                                                for (const auto& [name, value] : values) m.SetColor(name, value);
                                            })
    .NonNegative();

// "mesh" names a primitive: "Cube", "Sphere", "Capsule", "Cylinder", "Plane", "Quad" or "Torus".
RAGFLIP_COMPONENT(MeshFilter, "MeshFilter")
    .Property<PrimitiveType>("mesh", [](MeshFilter& f, PrimitiveType type) { f.SetMesh(Mesh::CreatePrimitive(type)); });

// "material" can be read back as a copy, with a default standing in for a null one, while
// "materials" is given a setter only.
RAGFLIP_COMPONENT(MeshRenderer, "MeshRenderer")
    .Property<Material>("material", [](const MeshRenderer& r) { return MaterialOrDefault(r.GetMaterial()); },
                        [](MeshRenderer& r, Material m) { r.SetMaterial(Shared(std::move(m))); })
    .Property<std::vector<Material>>("materials",
                                     [](MeshRenderer& r, const std::vector<Material>& list) {
                                         std::vector<std::shared_ptr<Material>> shared;
                                         // The list is const, so each entry is copied. Order is
                                         // kept, and two equal entries still become two separate
                                         // materials.
                                         for (const Material& m : list) shared.push_back(Shared(m));
                                         r.SetMaterials(std::move(shared));
                                     })
    .Field("shadowCastingMode", &MeshRenderer::shadowCastingMode)
    .Field("receiveShadows", &MeshRenderer::receiveShadows);

// Width and height accept a whole range, while depthBits and antiAliasing accept listed values
// only and so need a check each: depthBits 24 passes, 32 does not.
RAGFLIP_RECORD(RenderTargetSettings, "RenderTarget")
    .Field("width", &RenderTargetSettings::width).Between(1, 4096)
    .Field("height", &RenderTargetSettings::height).Between(1, 4096)
    .Field("depthBits", &RenderTargetSettings::depthBits)
    .Field("antiAliasing", &RenderTargetSettings::antiAliasing)
    .Field("sprite", &RenderTargetSettings::sprite)
    .Check("depthBits", "must be 0, 16 or 24", [](const RenderTargetSettings& t) { return OneOf(t.depthBits, {0, 16, 24}); })
    .Check("antiAliasing", "must be 1, 2, 4 or 8",
           [](const RenderTargetSettings& t) { return OneOf(t.antiAliasing, {1, 2, 4, 8}); });

RAGFLIP_COMPONENT(Camera, "Camera")
    .Field("orthographic", &Camera::orthographic)
    .Field("fieldOfView", &Camera::fieldOfView).InRange(kViewAngle)
    .Field("orthographicSize", &Camera::orthographicSize).Positive()
    .Field("nearClipPlane", &Camera::nearClipPlane).Positive()
    .Field("farClipPlane", &Camera::farClipPlane).Positive()
    .Field("depth", &Camera::depth)
    .Field("clearFlags", &Camera::clearFlags)
    .Field("backgroundColor", &Camera::backgroundColor).NonNegative()
    .Field("cullingMask", &Camera::cullingMask)
    .Property<RenderTargetSettings>("targetTexture",
                                [](Camera& c, const RenderTargetSettings& target) {
                                    // A new texture is made each time the property is set, so two
                                    // cameras given the same settings draw into separate targets.
                                    // A camera with a target is also passed over by Camera::Main.
                                    auto texture = std::make_shared<RenderTexture>(target.width, target.height,
                                                                                   target.depthBits, target.antiAliasing);
                                    // Has to come before the move below, which leaves `texture`
                                    // empty. The registered sprite and the camera then refer to
                                    // the same texture.
                                    if (!target.sprite.empty()) Sprites::Register(target.sprite, texture);
                                    c.targetTexture = std::move(texture);
                                })
    .Check("farClipPlane", "must be greater than nearClipPlane",
           [](const Camera& c) { return c.farClipPlane > c.nearClipPlane; });

// Intensity has no upper limit, but shadowStrength is a fraction whose ends both count as valid: 0
// for no darkening and 1 for black.
RAGFLIP_COMPONENT(Light, "Light")
    .Field("color", &Light::color).NonNegative()
    .Field("intensity", &Light::intensity).NonNegative()
    .Field("shadows", &Light::shadows)
    .Field("shadowStrength", &Light::shadowStrength).Between(0.0, 1.0);

// Priority is set through its accessor, while the other keys write straight to members. The view
// angle uses the same open range as Camera, so an angle valid for one is valid for the other.
RAGFLIP_COMPONENT(VirtualCamera, "VirtualCamera")
    .Property("priority", &VirtualCamera::Priority, &VirtualCamera::SetPriority)
    .Field("follow", &VirtualCamera::follow)
    .Field("lookAt", &VirtualCamera::lookAt)
    .Field("followOffset", &VirtualCamera::followOffset)
    .Field("fieldOfView", &VirtualCamera::fieldOfView).InRange(kViewAngle)
    .Field("orthographicSize", &VirtualCamera::orthographicSize).Positive();

// A blend time of 0 is accepted; only negative ones break the rule.
RAGFLIP_COMPONENT(CameraBrain, "CameraBrain")
    .Property("defaultBlendTime", &CameraBrain::DefaultBlendTime, &CameraBrain::SetDefaultBlendTime).NonNegative()
    .Field("ignoreTimeScale", &CameraBrain::ignoreTimeScale);

// Describes one entry of the particle system's "bursts". Time 0 and count 0 are both accepted.
RAGFLIP_RECORD(ParticleSystem::Burst, "ParticleSystem.Burst")
    .Field("time", &ParticleSystem::Burst::time).NonNegative()
    .Field("count", &ParticleSystem::Burst::count).NonNegative();

// Duration and startLifetime must be above 0, while sizes, rates and counts may be 0. Neither
// startSpeed nor gravityModifier has a sign rule, so negative values pass. The coneAngle range
// includes 180, unlike the open range used for view angles. The material is copied in and out as
// it is for MeshRenderer.
RAGFLIP_COMPONENT(ParticleSystem, "ParticleSystem")
    .Field("duration", &ParticleSystem::duration).Positive()
    .Field("looping", &ParticleSystem::looping)
    .Field("playOnAwake", &ParticleSystem::playOnAwake)
    .Field("startLifetime", &ParticleSystem::startLifetime).Positive()
    .Field("startSpeed", &ParticleSystem::startSpeed)
    .Field("startSize", &ParticleSystem::startSize).NonNegative()
    .Field("startColor", &ParticleSystem::startColor).NonNegative()
    .Field("endColor", &ParticleSystem::endColor).NonNegative()
    .Field("gravityModifier", &ParticleSystem::gravityModifier)
    .Field("rateOverTime", &ParticleSystem::rateOverTime).NonNegative()
    .Field("bursts", &ParticleSystem::bursts)
    .Field("shapeRadius", &ParticleSystem::shapeRadius).NonNegative()
    .Field("coneAngle", &ParticleSystem::coneAngle).Between(0.0, 180.0)
    .Field("maxParticles", &ParticleSystem::maxParticles).NonNegative()
    .Property<Material>("material", [](const ParticleSystem& p) { return MaterialOrDefault(p.material); },
                        [](ParticleSystem& p, Material m) { p.material = Shared(std::move(m)); });

// The closing check allows equal fog distances: start 50 with end 50 passes, start 50 with end 40
// fails. Reading "skybox" when none is set gives a default material, so the value read does not
// tell whether a skybox exists.
RAGFLIP_COMPONENT(SceneRenderSettings, "RenderSettings")
    .Field("fog", &SceneRenderSettings::fog)
    .Field("fogColor", &SceneRenderSettings::fogColor).NonNegative()
    .Field("fogStartDistance", &SceneRenderSettings::fogStartDistance).NonNegative()
    .Field("fogEndDistance", &SceneRenderSettings::fogEndDistance).NonNegative()
    .Field("ambientLight", &SceneRenderSettings::ambientLight).NonNegative()
    .Field("skyColor", &SceneRenderSettings::skyColor).NonNegative()
    .Field("horizonColor", &SceneRenderSettings::horizonColor).NonNegative()
    .Field("groundColor", &SceneRenderSettings::groundColor).NonNegative()
    .Property<Material>("skybox", [](const SceneRenderSettings& s) { return MaterialOrDefault(s.skybox); },
                        [](SceneRenderSettings& s, Material m) { s.skybox = Shared(std::move(m)); })
    .Check("fogEndDistance", "must not be less than fogStartDistance",
           [](const SceneRenderSettings& s) { return s.fogEndDistance >= s.fogStartDistance; });

}  // namespace Engine
