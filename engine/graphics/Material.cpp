/*
 * Stores a material's named floats, colours and texture offsets as lists of name and value pairs,
 * searched from the front by shared helpers. The names "_Color" and "_MainTex" bypass the lists
 * and go to public members, so access by name and direct access see one value. Reading an absent
 * name gives a fallback and adds nothing.
 */
#include "engine/graphics/Material.h"

#include <algorithm>

namespace Engine {

namespace {
// The result points into the vector, so it must be used before a later append can move the
// elements.
template <typename T>
T* Find(std::vector<std::pair<std::string, T>>& list, std::string_view name) {
    for (auto& [key, value] : list)
        if (key == name) return &value;
    return nullptr;
}
template <typename T>
const T* Find(const std::vector<std::pair<std::string, T>>& list, std::string_view name) {
    for (const auto& [key, value] : list)
        if (key == name) return &value;
    return nullptr;
}
template <typename T>
void Put(std::vector<std::pair<std::string, T>>& list, std::string_view name, const T& value) {
    // Overwriting in place keeps names unique; Find stops at the first match and would never reach
    // a duplicate.
    if (T* slot = Find(list, name)) *slot = value;
    else list.emplace_back(std::string(name), value);
}
}  // namespace

void Material::SetFloat(std::string_view name, float value) { Put(m_floats, name, value); }
float Material::GetFloat(std::string_view name, float fallback) const {
    const float* v = Find(m_floats, name);
    return v ? *v : fallback;
}
bool Material::HasFloat(std::string_view name) const { return Find(m_floats, name) != nullptr; }

void Material::SetColor(std::string_view name, const Color& value) {
    if (name == "_Color") color = value;
    else Put(m_colors, name, value);
}
Color Material::GetColor(std::string_view name, const Color& fallback) const {
    if (name == "_Color") return color;
    const Color* v = Find(m_colors, name);
    return v ? *v : fallback;
}
// True for "_Color" even if it was never set, because that member has a value from construction.
bool Material::HasColor(std::string_view name) const { return name == "_Color" || Find(m_colors, name); }

void Material::SetTextureOffset(std::string_view name, const Vector2& offset) {
    if (name == "_MainTex") mainTextureOffset = offset;
    else Put(m_offsets, name, offset);
}
Vector2 Material::GetTextureOffset(std::string_view name) const {
    if (name == "_MainTex") return mainTextureOffset;
    const Vector2* v = Find(m_offsets, name);
    return v ? *v : Vector2(0.0f);
}

}  // namespace Engine
