// The few behaviours of the showcase scene (assets/scenes/showcase.json) that
// no engine component has: a turning object, a rippling sheet and a camera
// drawing into a sprite. The scene itself is data.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/Sprites.h"
#include "engine/graphics/Texture.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"

namespace App::Showcase {

using Engine::Vector3;

// Turns its object about the world axes, degrees per second.
class Spin final : public Engine::Component {
public:
    std::string TypeName() const override { return "Showcase.Spin"; }
    Vector3 degreesPerSecond{0.0f};

protected:
    void Update() override { GetTransform()->Rotate(degreesPerSecond * Engine::Time::deltaTime, false); }
};

// A unit sheet of cells x cells squares whose vertices ripple from its centre
// every frame, normals recalculated each time (the renderer's dynamic meshes).
class Ripple final : public Engine::Component {
public:
    std::string TypeName() const override { return "Showcase.Ripple"; }
    int cells = 24;

protected:
    void Awake() override {
        m_mesh = std::make_shared<Engine::Mesh>("Ripple");
        std::vector<uint32_t> triangles;
        for (int i = 0; i <= cells; ++i)
            for (int j = 0; j <= cells; ++j)
                m_rest.emplace_back(static_cast<float>(j) / cells - 0.5f, 0.0f, static_cast<float>(i) / cells - 0.5f);
        for (int i = 0; i < cells; ++i) {
            for (int j = 0; j < cells; ++j) {
                const uint32_t a = i * (cells + 1) + j, b = a + cells + 1;
                triangles.insert(triangles.end(), {a, b, b + 1, a, b + 1, a + 1});
            }
        }
        m_work = m_rest;
        m_mesh->SetVertices(m_work);
        m_mesh->SetTriangles(triangles);
        m_mesh->RecalculateNormals();
        if (auto* filter = GetGameObject()->GetComponent<Engine::MeshFilter>())
            filter->SetMesh(m_mesh);
        else
            GetGameObject()->AddComponent<Engine::MeshFilter>(m_mesh);
    }

    void Update() override {
        const float t = static_cast<float>(Engine::Time::time);
        for (size_t i = 0; i < m_rest.size(); ++i) {
            const Vector3& p = m_rest[i];
            const float r = std::sqrt(p.x * p.x + p.z * p.z);
            m_work[i].y = 0.06f * std::sin(r * 18.0f - t * 4.0f) * (1.0f - std::min(r * 1.6f, 1.0f));
        }
        m_mesh->SetVertices(m_work);
        m_mesh->RecalculateNormals();
    }

private:
    std::shared_ptr<Engine::Mesh> m_mesh;
    std::vector<Vector3> m_rest, m_work;
};

// Gives the camera on its object a render texture of its own and registers
// it as the sprite `sprite`, so a UI image can show what the camera sees.
class CameraSprite final : public Engine::Component {
public:
    std::string TypeName() const override { return "Showcase.CameraSprite"; }
    std::string sprite;
    int width = 512;
    int height = 512;
    int antiAliasing = 1;

protected:
    void Awake() override {
        auto* camera = GetGameObject()->GetComponent<Engine::Camera>();
        if (!camera) return;
        camera->targetTexture = std::make_shared<Engine::RenderTexture>(width, height, 24, antiAliasing);
        Engine::Sprites::Register(sprite, camera->targetTexture);
    }
};

RAGFLIP_COMPONENT(Spin, "Showcase.Spin").Field("degreesPerSecond", &Spin::degreesPerSecond);
RAGFLIP_COMPONENT(Ripple, "Showcase.Ripple").Field("cells", &Ripple::cells).Between(1, 256);
RAGFLIP_COMPONENT(CameraSprite, "Showcase.CameraSprite")
    .Field("sprite", &CameraSprite::sprite)
    .Field("width", &CameraSprite::width).Between(1, 4096)
    .Field("height", &CameraSprite::height).Between(1, 4096)
    .Field("antiAliasing", &CameraSprite::antiAliasing).Between(1, 8);

}  // namespace App::Showcase
