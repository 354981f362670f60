/*
 * Turns an image file into a Texture2D through SDL_image and registers that function as the
 * texture decoder; failure comes back as null plus an error text.
 */
#include "engine/render/ImageDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/graphics/Texture.h"

namespace Engine {

namespace {

std::shared_ptr<Texture2D> DecodeWithSdlImage(const std::string& path, std::string& error) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        error = IMG_GetError();
        return nullptr;
    }
    // ABGR8888 names a packed 32-bit value: on a little-endian machine its bytes lie in memory as
    // R, G, B, A.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        error = SDL_GetError();
        return nullptr;
    }
    auto texture = std::make_shared<Texture2D>(rgba->w, rgba->h);
    std::vector<uint8_t> pixels(static_cast<size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        // SDL may pad rows, so the source steps by pitch and the copy by width: a row of 3 pixels
        // gives 12 bytes even when its pitch is larger.
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
        std::copy(row, row + rgba->w * 4, pixels.begin() + static_cast<size_t>(y) * rgba->w * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    texture->SetPixels(std::move(pixels));
    return texture;
}

}  // namespace

void InstallImageDecoder() { Texture2D::SetDecoder(DecodeWithSdlImage); }

}  // namespace Engine
