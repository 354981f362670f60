/*
 * Turns PNG files into sprite assets and connects them to sprite lookup by name. The loader reads
 * the size from the header first, then decodes the pixels if a decoder exists and requires both
 * sizes to agree. The resolver finds a catalogue entry, loads it through the asset system and
 * hands back its texture.
 */
#include "engine/graphics/SpriteAsset.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>

#include "engine/graphics/Sprites.h"
#include "engine/scene/Assets.h"

namespace Engine {

namespace {

constexpr std::array<uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr int kMaxSide = 16384;  // larger is not a sprite we ship: refuse before decoding

// Each byte is widened before its shift, as a plain uint8_t would promote to signed int; 00 00 01
// 00 gives 256.
uint32_t BigEndian(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

std::shared_ptr<Asset> LoadSprite(const AssetLoadRequest& request, std::string& error) {
    auto sprite = std::make_shared<SpriteAsset>();
    if (!ReadPngSize(request.file, sprite->width, sprite->height, error)) return nullptr;
    // Without a decoder this still succeeds, with the size known and the texture null.
    if (!Texture2D::HasDecoder()) return sprite;
    sprite->texture = Texture2D::Decode(request.file.string(), error);
    if (!sprite->texture) {
        error = "cannot decode the picture: " + error;
        return nullptr;
    }
    if (sprite->texture->Width() != sprite->width || sprite->texture->Height() != sprite->height) {
        error = fmt::format("decodes to {} x {}, its header says {} x {}", sprite->texture->Width(),
                            sprite->texture->Height(), sprite->width, sprite->height);
        return nullptr;
    }
    return sprite;
}

// Runs the registration during static initialisation; the Find check in RegisterSpriteAssets makes
// a further explicit call do nothing.
[[maybe_unused]] const bool g_registered = (RegisterSpriteAssets(), true);

}  // namespace

// width and height are written only on success, so a failed call leaves the caller's values alone.
bool ReadPngSize(const std::filesystem::path& file, int& width, int& height, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "no such file";
        return false;
    }
    std::array<uint8_t, 24> head{};
    in.read(reinterpret_cast<char*>(head.data()), head.size());
    if (in.gcount() != static_cast<std::streamsize>(head.size()) ||
        !std::equal(kSignature.begin(), kSignature.end(), head.begin())) {
        error = "not a PNG file";
        return false;
    }
    if (BigEndian(&head[8]) != 13 || head[12] != 'I' || head[13] != 'H' || head[14] != 'D' || head[15] != 'R') {
        error = "a PNG file without its header chunk first";
        return false;
    }
    const uint32_t w = BigEndian(&head[16]), h = BigEndian(&head[20]);
    // Tested while still unsigned, so a value above the int range is refused here instead of
    // turning negative in the casts.
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) {
        error = fmt::format("a PNG of {} x {} pixels (1 to {} a side)", w, h, kMaxSide);
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

void RegisterSpriteAssets() {
    if (AssetLoaders::Find("sprite")) return;
    AssetLoaders::Register("sprite", &LoadSprite, {".png"});
}

void InstallSpriteResolver() {
    Sprites::SetResolver([](std::string_view name, std::string_view id) -> std::shared_ptr<Texture> {
        // Looked up on each call, so the resolver follows whichever assets are current.
        Assets* assets = Assets::Current();
        if (!assets) return nullptr;
        const AssetCatalogue& catalogue = assets->Catalogue();
        // The id wins over the name. An exact address is tried before the one without its ending,
        // so "flags/us.png" can fall back to "flags/us".
        const AssetLocation* location = id.empty() ? nullptr : catalogue.FindById(id);
        if (!location && !name.empty()) {
            location = catalogue.FindByAddress(name);
            constexpr std::string_view png = ".png";
            if (!location && name.size() > png.size() && name.substr(name.size() - png.size()) == png)
                location = catalogue.FindByAddress(name.substr(0, name.size() - png.size()));
        }
        if (!location || location->kind != "sprite") return nullptr;
        std::string error;
        auto sprite = assets->LoadNow<SpriteAsset>(AssetKey{AssetKey::By::Id, location->id}, error);
        if (!sprite) {
            Log::Error("Cannot show the sprite '{}': {}", location->address, error);
            return nullptr;
        }
        return sprite->texture;
    });
}

}  // namespace Engine
