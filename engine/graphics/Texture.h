#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/graphics/GpuResource.h"

namespace Engine {

enum class FilterMode { Point, Bilinear };
enum class WrapMode { Repeat, Clamp };

// Something a material or a UI image can show.
class Texture {
public:
    virtual ~Texture() = default;
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    FilterMode filterMode = FilterMode::Bilinear;
    WrapMode wrapMode = WrapMode::Repeat;

    mutable std::unique_ptr<GpuResource> gpu;
    mutable uint64_t gpuVersion = 0;

protected:
    Texture(int width, int height) : m_width(width), m_height(height) {}
    int m_width;
    int m_height;
};

// RGBA pixels in memory, row 0 at the top (as image files store them).
class Texture2D final : public Texture {
public:
    // Sizes below 1 become 1; starts opaque white.
    Texture2D(int width, int height);

    // Reads a PNG or JPEG through the installed decoder; null with an error
    // logged when it cannot (or when no decoder is installed).
    static std::shared_ptr<Texture2D> Load(const std::string& path);
    // Decodes an image file into a texture, or returns null and says why in
    // `error`. The GL backend installs one, so this model stays free of
    // image libraries; an empty function uninstalls it.
    using Decoder = std::function<std::shared_ptr<Texture2D>(const std::string& path, std::string& error)>;
    static void SetDecoder(Decoder decoder);
    static bool HasDecoder();
    // Like Load, but says why in `error` instead of logging.
    static std::shared_ptr<Texture2D> Decode(const std::string& path, std::string& error);
    // A 1 x 1 texture of one colour.
    static std::shared_ptr<Texture2D> Solid(const Color& color);

    void SetPixel(int x, int y, const Color& color);  // outside the texture: ignored
    Color GetPixel(int x, int y) const;               // outside: clamped to the edge
    const std::vector<uint8_t>& Pixels() const { return m_pixels; }
    // Replaces all pixels (width * height * 4 bytes); a wrong size is ignored with an error.
    void SetPixels(std::vector<uint8_t> rgba);
    uint64_t Version() const { return m_version; }

private:
    std::vector<uint8_t> m_pixels;
    uint64_t m_version = 1;
};

// An off-screen target a camera draws into and UI images show. The renderer
// makes its frame buffer on first use.
class RenderTexture final : public Texture {
public:
    // Sizes are clamped to 1..4096; depth is 0, 16 or 24 bits; antiAliasing
    // is the requested sample count (1, 2, 4 or 8).
    RenderTexture(int width, int height, int depthBits = 24, int antiAliasing = 1);
    int DepthBits() const { return m_depthBits; }
    int AntiAliasing() const { return m_antiAliasing; }

private:
    int m_depthBits;
    int m_antiAliasing;
};

}  // namespace Engine
