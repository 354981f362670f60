#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/graphics/Texture.h"

namespace Engine {

// Textures UI images name by sprite name or asset id. Code registers what it
// makes (a preview's render target); an asset loader can plug in a resolver
// for names nobody registered. An unknown sprite draws as a plain rectangle.
class Sprites {
public:
    using Resolver = std::function<std::shared_ptr<Texture>(std::string_view name, std::string_view id)>;

    // Registers under a name or id (empty keys are ignored); a later call replaces.
    static void Register(std::string key, std::shared_ptr<Texture> texture);
    static void Unregister(std::string_view key);
    static void SetResolver(Resolver resolver);
    // The id's texture, else the name's, else the resolver's answer (kept), else null.
    static std::shared_ptr<Texture> Find(std::string_view name, std::string_view id);
    static void Clear();
};

}  // namespace Engine
