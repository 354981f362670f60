#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/graphics/Texture.h"
#include "engine/scene/Asset.h"

namespace Engine {

// A PNG picture from the catalogue (kind "sprite"). Its size comes from the
// file's header; the pixels are decoded when an image decoder is installed
// (the GL backend's), so a headless run knows its sprites without decoding them.
class SpriteAsset final : public Asset {
public:
    int width = 0;
    int height = 0;
    std::shared_ptr<Texture2D> texture;  // null when no decoder is installed
};

// The width and height of a PNG file from its signature and header chunk;
// false with a reason when the file is missing or not a PNG.
bool ReadPngSize(const std::filesystem::path& file, int& width, int& height, std::string& error);

// Registers the "sprite" kind (".png") with the asset loaders.
void RegisterSpriteAssets();

// Lets UI images name catalogued sprites: the current assets' "sprite" entry
// with that id or address (a flag's "flags/us", with or without ".png") is
// loaded on first use. Textures registered by code keep precedence.
void InstallSpriteResolver();

}  // namespace Engine
