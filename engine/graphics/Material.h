#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/graphics/Texture.h"

namespace Engine {

// How a surface looks: a colour, a main texture with offset and scale, and
// named properties. Properties the built-in shader reads:
//   "_Transparency" (float, 0..1)  multiplies the alpha
//   "_Progress"     (float, 0..1)  when set, hides the part with u above it (fill bars)
//   "_Emission"     (float)        how much the surface ignores the light
// Copies are independent (instancing a material for one renderer).
class Material {
public:
    explicit Material(std::string name = "Material") : m_name(std::move(name)) {}
    Material(const Material&) = default;
    Material& operator=(const Material&) = default;

    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    std::shared_ptr<Texture> mainTexture;
    Vector2 mainTextureOffset{0.0f};
    Vector2 mainTextureScale{1.0f};
    // Drawn after the opaque objects, back to front, blended by alpha.
    bool transparent = false;
    // Ignores the light (particles, sky planes, UI-like quads in the world).
    bool unlit = false;

    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name, float fallback = 0.0f) const;
    bool HasFloat(std::string_view name) const;
    void SetColor(std::string_view name, const Color& value);  // "_Color" is `color`
    Color GetColor(std::string_view name, const Color& fallback = Color()) const;
    bool HasColor(std::string_view name) const;
    // "_MainTex" is the main texture; other names are kept for custom use.
    void SetTextureOffset(std::string_view name, const Vector2& offset);
    Vector2 GetTextureOffset(std::string_view name) const;

private:
    std::string m_name;
    std::vector<std::pair<std::string, float>> m_floats;
    std::vector<std::pair<std::string, Color>> m_colors;
    std::vector<std::pair<std::string, Vector2>> m_offsets;
};

}  // namespace Engine
