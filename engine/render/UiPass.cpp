/*
 * Turns the UI draw list into batches of textured, tinted triangles placed in screen pixels. Init
 * builds the GL objects, starts SDL_ttf and, once a font is found, installs the metrics that
 * layout measures with. Draw rebuilds the list and sends each visible item through Quad, which
 * gathers vertices until the texture changes; Flush then uploads and draws them. Text turns
 * strings into cached textures, and Evict drops those left unused. Measuring and drawing share one
 * set of opened fonts.
 */
#include "engine/render/UiPass.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Log.h"
#include "engine/render/GlResources.h"
#include "engine/render/GlShader.h"
#include "engine/render/TextKey.h"
#include "engine/graphics/Sprites.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Graphic.h"

namespace Engine {

namespace {

// Maps pixels to clip space with y = 0 at the bottom: on a screen 800 wide, x = 200 becomes 200 /
// 800 * 2 - 1 = -0.5.
const char* const kUiVs = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kUiFs = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUV) * vColor; }
)";

// The attribute offsets in UiPass::Init follow this order: position at float 0, texture
// coordinates at float 2, colour at float 4. Change both together.
struct UiVertex {
    float x, y, u, v, r, g, b, a;
};

// fontconfig's answer for DejaVu Sans; a fixed command line, nothing from outside goes in.
std::string FontconfigPath() {
    // The format prints the path without a trailing newline, so the output can be used as a path
    // unchanged.
    FILE* pipe = popen("fc-match -f '%{file}' 'DejaVu Sans' 2>/dev/null", "r");
    if (!pipe) return {};
    std::string path;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) path.append(buffer, n);
    pclose(pipe);
    return path;
}

// A .ttf under assets/fonts, looked up from the working directory and then from its parent, wins
// over fontconfig. The extension must be lowercase. An empty result means no font, and texts are
// then not drawn.
std::string FindFont() {
    for (const char* dir : {"assets/fonts", "../assets/fonts"}) {
        std::error_code ec;
        if (!std::filesystem::is_directory(dir, ec)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
            if (entry.path().extension() == ".ttf") return entry.path().string();
    }
    std::string path = FontconfigPath();
    std::error_code ec;
    if (!path.empty() && std::filesystem::is_regular_file(path, ec)) return path;
    return {};
}

}  // namespace

struct UiPass::Impl final : UI::IFontMetrics {
    GLuint program = 0, vao = 0, vbo = 0, white = 0;
    GLint screen = -1, tex = -1;
    bool ttfStarted = false;
    std::string fontPath;
    // Keyed by rounded pixel size. A size that failed to open is stored as null, so the file is
    // not tried again on every call.
    std::unordered_map<int, TTF_Font*> fonts;
    bool fontWarned = false;

    struct CachedText {
        GLuint texture = 0;
        int width = 0, height = 0;
        uint64_t lastUsed = 0;
    };
    TextMap<CachedText> texts;
    // Shared by Width and Text, so its content lasts only until the next call of either.
    mutable std::string scratch;  // a NUL-terminated copy for SDL_ttf, its capacity kept
    uint64_t frame = 0;

    UI::DrawList list;
    std::vector<UiVertex> vertices;
    // The texture the pending vertices belong to; it may change only after they have been flushed.
    GLuint batchTexture = 0;

    // The metrics are withdrawn first so that layout cannot call into a dying object, and the
    // fonts are closed before TTF_Quit ends the library they came from. GL ignores the name 0, so
    // this also works after an Init that stopped early.
    ~Impl() override {
        UI::SetFontMetrics(nullptr);
        for (auto& [k, t] : texts) glDeleteTextures(1, &t.texture);
        for (auto& [size, font] : fonts) TTF_CloseFont(font);
        if (ttfStarted) TTF_Quit();
        if (program) glDeleteProgram(program);
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &vbo);
        glDeleteTextures(1, &white);
    }

    TTF_Font* Font(float pixelSize) {
        if (!ttfStarted || fontPath.empty()) return nullptr;
        // Sizes round to whole pixels and stay within 1 to 512: 13.4 opens size 13, and 0.3 rounds
        // to 0 and is raised to 1.
        const int size = std::clamp(static_cast<int>(std::lround(pixelSize)), 1, 512);
        if (auto it = fonts.find(size); it != fonts.end()) return it->second;
        TTF_Font* font = TTF_OpenFont(fontPath.c_str(), size);
        if (!font && !fontWarned) {
            fontWarned = true;
            Log::Error("Renderer: cannot open the font '{}': {}", fontPath, TTF_GetError());
        }
        fonts[size] = font;
        return font;
    }

    // Layout measures in canvas units; the font is asked at that size.
    float Width(std::string_view text, float fontSize, std::string_view) const override {
        // The interface is const, yet measuring may have to open a font and store it in the cache.
        auto* self = const_cast<Impl*>(this);
        TTF_Font* font = self->Font(fontSize);
        if (!font) return UI::FixedAdvanceFontMetrics().Width(text, fontSize, {});
        int widest = 0;
        size_t start = 0;
        std::string& line = scratch;
        // Measures line by line and keeps the widest. For "ab\ncde" the lines start at 0 and 3,
        // then start becomes 7, past the size of 6, and the loop ends. Empty lines add no width.
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            line.assign(text.substr(start, end - start));
            int w = 0, h = 0;
            if (!line.empty() && TTF_SizeUTF8(font, line.c_str(), &w, &h) == 0) widest = std::max(widest, w);
            start = end + 1;
        }
        return static_cast<float>(widest);
    }
    float LineHeight(float fontSize, std::string_view) const override {
        TTF_Font* font = const_cast<Impl*>(this)->Font(fontSize);
        return font ? static_cast<float>(TTF_FontLineSkip(font)) : fontSize * 1.2f;
    }

    // The returned pointer stays good while other texts are added, because unordered_map does not
    // move its elements; it ends when Evict erases the entry. Null means there is nothing to draw:
    // no font, empty text or a failed rendering.
    const CachedText* Text(std::string_view text, float pixelSize, float alignX) {
        TTF_Font* font = Font(pixelSize);
        if (!font || text.empty()) return nullptr;
        // The key holds the rounded size, so requests for 12.6 and 13.4 share one texture. An
        // alignX of 0, 0.5 or 1 gives 'L', 'C' or 'R'.
        const TextKeyView key{text, static_cast<int>(std::lround(pixelSize)),
                              alignX < 0.25f ? 'L' : alignX > 0.75f ? 'R' : 'C'};
        auto it = texts.find(key);
        if (it != texts.end()) {
            it->second.lastUsed = frame;
            return &it->second;
        }
        // Alignment is a setting of the font object, which texts of the same size share, so it is
        // set again before each rendering.
        TTF_SetFontWrappedAlign(font, alignX < 0.25f ? TTF_WRAPPED_ALIGN_LEFT
                                      : alignX > 0.75f ? TTF_WRAPPED_ALIGN_RIGHT
                                                       : TTF_WRAPPED_ALIGN_CENTER);
        scratch.assign(text);
        // Rendered in white so that the vertex colour alone decides the tint, and one texture
        // serves every colour. A wrap width of 0 breaks lines only at newlines.
        SDL_Surface* rendered = TTF_RenderUTF8_Blended_Wrapped(font, scratch.c_str(), SDL_Color{255, 255, 255, 255}, 0);
        if (!rendered) return nullptr;
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0);
        SDL_FreeSurface(rendered);
        if (!rgba) return nullptr;
        CachedText entry;
        entry.width = rgba->w;
        entry.height = rgba->h;
        entry.lastUsed = frame;
        glGenTextures(1, &entry.texture);
        glBindTexture(GL_TEXTURE_2D, entry.texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // SDL may pad its rows, so GL is told the real row length in pixels. It goes back to 0
        // after the upload, or later uploads would read their rows with this stride.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
        SDL_LockSurface(rgba);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
        SDL_UnlockSurface(rgba);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        SDL_FreeSurface(rgba);
        // The default minifying filter expects mipmaps, and without them the texture would be
        // incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return &texts.emplace(TextKey(key), entry).first->second;
    }

    // Relies on the program, vertex array and buffer that Draw has bound. The vector is cleared
    // but keeps its capacity for the next batch.
    void Flush(int& drawCalls) {
        if (vertices.empty()) return;
        glBindTexture(GL_TEXTURE_2D, batchTexture);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(UiVertex)), vertices.data(),
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
        ++drawCalls;
        vertices.clear();
    }

    // A rectangle's corners (bottom-left first, counter-clockwise), turned about the pivot.
    void Quad(const Rect& r, const Rect& uv, const Color& c, const Vector2& pivot, float degrees, GLuint texture,
              bool flipV, int& drawCalls) {
        // Pending vertices must go out before batchTexture changes, or they would be drawn with
        // the new texture.
        if (texture != batchTexture) {
            Flush(drawCalls);
            batchTexture = texture;
        }
        Vector2 p[4] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
        if (std::abs(degrees) > 1e-4f) {
            const float a = glm::radians(degrees), cs = std::cos(a), sn = std::sin(a);
            // Turns counter-clockwise, since y points up: at 90 degrees a corner at pivot + (1, 0)
            // moves to pivot + (0, 1).
            for (Vector2& q : p) {
                const Vector2 d = q - pivot;
                q = pivot + Vector2(d.x * cs - d.y * sn, d.x * sn + d.y * cs);
            }
        }
        // Text surfaces store their top row first, which GL places at v = 0. Flipping gives the
        // bottom corners v = 1 so that the glyphs stand upright.
        const float v0 = flipV ? uv.y + uv.height : uv.y, v1 = flipV ? uv.y : uv.y + uv.height;
        const Vector2 t[4] = {{uv.x, v0}, {uv.x + uv.width, v0}, {uv.x + uv.width, v1}, {uv.x, v1}};
        const int order[6] = {0, 1, 2, 0, 2, 3};
        for (int i : order) vertices.push_back({p[i].x, p[i].y, t[i].x, t[i].y, c.r, c.g, c.b, c.a});
    }

    int Draw(int width, int height, int& drawCalls) {
        ++frame;
        UI::BuildDrawList(list);
        if (list.items.empty()) return 0;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        // Alpha uses a source factor of one so that coverage builds up: 0.5 drawn over 0.5 gives
        // 0.5 + 0.5 * 0.5 = 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(program);
        glUniform2f(screen, static_cast<float>(width), static_cast<float>(height));
        glUniform1i(tex, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        batchTexture = white;
        int drawn = 0;
        for (const UI::CanvasBatch& canvas : list.canvases) {
            // Items are drawn in list order, so later ones cover earlier ones; batching joins
            // neighbours only and never reorders. The second bound keeps a canvas range from
            // running past the list.
            for (uint32_t i = canvas.first; i < canvas.first + canvas.count && i < list.items.size(); ++i) {
                const UI::DrawItem& item = list.items[i];
                if (item.color.a <= 0.0f) continue;
                if (item.kind == UI::DrawKind::Image) {
                    // An image without a sprite, or whose sprite has no texture, becomes a plain
                    // rectangle in its own colour.
                    GLuint texture = white;
                    if (!item.spriteName.empty() || !item.spriteId.empty())
                        if (auto found = Sprites::Find(item.spriteName, item.spriteId))
                            if (GLuint id = Gl::TextureId(*found)) texture = id;
                    Quad(item.screenRect, item.uvRect, item.color, item.pivot, item.rotation, texture, false,
                         drawCalls);
                    ++drawn;
                } else {
                    const Vector2 anchor = UI::AnchorFraction(item.alignment);
                    const CachedText* text = Text(item.text, item.pixelFontSize, anchor.x);
                    if (!text) continue;
                    const Rect& box = item.screenRect;
                    // Whole pixels keep glyphs sharp.
                    const float x = std::round(box.x + (box.width - text->width) * anchor.x);
                    const float y = std::round(box.y + (box.height - text->height) * anchor.y);
                    Quad(Rect(x, y, static_cast<float>(text->width), static_cast<float>(text->height)),
                         Rect(0, 0, 1, 1), item.color, item.pivot, item.rotation, text->texture, true, drawCalls);
                    ++drawn;
                }
            }
        }
        Flush(drawCalls);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        Evict();
        return drawn;
    }

    // Texts not drawn for a while (a changing counter) give their textures back.
    void Evict() {
        // Looks through the cache only on every 120th frame. A text last used at frame 100 is kept
        // at 240, being 140 frames old, and dropped at 360, being 260 old.
        if (frame % 120 != 0) return;
        for (auto it = texts.begin(); it != texts.end();) {
            if (frame - it->second.lastUsed > 240) {
                glDeleteTextures(1, &it->second.texture);
                it = texts.erase(it);
            } else {
                ++it;
            }
        }
    }
};

UiPass::UiPass() : m(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
UiPass::~UiPass() = default;

bool UiPass::Init() {
    m->program = Gl::LinkProgram(kUiVs, kUiFs, "UI");
    if (!m->program) return false;
    m->screen = glGetUniformLocation(m->program, "uScreen");
    m->tex = glGetUniformLocation(m->program, "uTex");
    glGenVertexArrays(1, &m->vao);
    glGenBuffers(1, &m->vbo);
    glBindVertexArray(m->vao);
    glBindBuffer(GL_ARRAY_BUFFER, m->vbo);
    // The vertex array records these pointers together with the buffer bound now, but not the
    // GL_ARRAY_BUFFER binding itself, so Draw binds the buffer again for its uploads.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(4 * sizeof(float)));
    glBindVertexArray(0);
    // Sampling this pixel yields 1 in every channel, so untextured quads pass through the same
    // shader with their colour unchanged.
    const uint8_t whitePixel[4] = {255, 255, 255, 255};
    glGenTextures(1, &m->white);
    glBindTexture(GL_TEXTURE_2D, m->white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, whitePixel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // Font trouble is logged but does not fail Init: images can still be drawn, and Text answers
    // null.
    if (TTF_Init() != 0) {
        Log::Error("Renderer: SDL_ttf does not start ({}); texts are not drawn", TTF_GetError());
    } else {
        m->ttfStarted = true;
        m->fontPath = FindFont();
        if (m->fontPath.empty())
            Log::Error("Renderer: no font found (fontconfig has no DejaVu Sans, assets/fonts has no .ttf); texts are "
                       "not drawn");
        else
            UI::SetFontMetrics(m.get());
    }
    return true;
}

int UiPass::Draw(int width, int height, int& drawCalls) { return m->Draw(width, height, drawCalls); }

}  // namespace Engine
