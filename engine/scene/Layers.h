#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace Engine {

// The 32 named layers objects can sit on. Layer 0 is "Default" and layer 5 is
// "UI"; the game names the others it uses.
class Layers {
public:
    static constexpr int kCount = 32;
    // -1 when no layer has this name.
    static int NameToLayer(std::string_view name);
    static const std::string& LayerToName(int layer);
    static void SetName(int layer, std::string name);
    // Bit mask of the named layers (unknown names are ignored).
    static uint32_t GetMask(std::initializer_list<std::string_view> names);

private:
    static std::array<std::string, kCount>& Names();
};

}  // namespace Engine
