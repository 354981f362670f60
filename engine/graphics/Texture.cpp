/*
 * Holds pixel data on the CPU side and the sizes and formats of render targets. Constructors and
 * setters normalise their input, so the pixel buffer stays at width * height * 4 bytes. Changes to
 * pixels raise a version number, by which a holder of a copy can tell that it is stale. Reading
 * image files is left to one process-wide decoder function.
 */
#include "engine/graphics/Texture.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"

namespace Engine {

namespace {
// Adding 0.5 before the truncating cast rounds to nearest: 0.5 gives 127.5 + 0.5 = 128. The clamp
// keeps 1.0 and above at 255.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

Texture2D::Decoder& InstalledDecoder() {
    static Texture2D::Decoder decoder;
    return decoder;
}
}  // namespace

// The buffer is sized from the base class's members, which are already raised to at least 1, not
// from the raw arguments.
Texture2D::Texture2D(int width, int height)
    : Texture(std::max(width, 1), std::max(height, 1)),
      m_pixels(static_cast<size_t>(m_width) * m_height * 4, 255) {}

void Texture2D::SetDecoder(Decoder decoder) { InstalledDecoder() = std::move(decoder); }

bool Texture2D::HasDecoder() { return static_cast<bool>(InstalledDecoder()); }

std::shared_ptr<Texture2D> Texture2D::Decode(const std::string& path, std::string& error) {
    error = "no image decoder is installed";
    std::shared_ptr<Texture2D> texture;
    if (const Decoder& decoder = InstalledDecoder()) texture = decoder(path, error);
    return texture;
}

std::shared_ptr<Texture2D> Texture2D::Load(const std::string& path) {
    std::string error;
    std::shared_ptr<Texture2D> texture = Decode(path, error);
    if (!texture) Log::Error("Cannot load the image '{}': {}", path, error);
    return texture;
}

std::shared_ptr<Texture2D> Texture2D::Solid(const Color& color) {
    auto texture = std::make_shared<Texture2D>(1, 1);
    texture->SetPixel(0, 0, color);
    return texture;
}

void Texture2D::SetPixel(int x, int y, const Color& color) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    // Rows are packed without padding: in a texture 4 wide, pixel (1, 2) starts at byte (2 * 4 +
    // 1) * 4 = 36.
    uint8_t* p = &m_pixels[(static_cast<size_t>(y) * m_width + x) * 4];
    p[0] = ToByte(color.r);
    p[1] = ToByte(color.g);
    p[2] = ToByte(color.b);
    p[3] = ToByte(color.a);
    ++m_version;
}

Color Texture2D::GetPixel(int x, int y) const {
    x = std::clamp(x, 0, m_width - 1);
    y = std::clamp(y, 0, m_height - 1);
    const uint8_t* p = &m_pixels[(static_cast<size_t>(y) * m_width + x) * 4];
    return Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
}

void Texture2D::SetPixels(std::vector<uint8_t> rgba) {
    // The exact size matters because SetPixel and GetPixel index the buffer from width and height
    // alone.
    if (rgba.size() != m_pixels.size()) {
        Log::Error("Texture: {} bytes given for {} x {} pixels; pixels unchanged", rgba.size(), m_width, m_height);
        return;
    }
    m_pixels = std::move(rgba);
    ++m_version;
}

// In-between requests round down to a supported step: 20 depth bits become 16, 6 samples become 4,
// and 0 samples become 1.
RenderTexture::RenderTexture(int width, int height, int depthBits, int antiAliasing)
    : Texture(std::clamp(width, 1, 4096), std::clamp(height, 1, 4096)),
      m_depthBits(depthBits >= 24 ? 24 : depthBits >= 16 ? 16 : 0),
      m_antiAliasing(antiAliasing >= 8 ? 8 : antiAliasing >= 4 ? 4 : antiAliasing >= 2 ? 2 : 1) {}

}  // namespace Engine
