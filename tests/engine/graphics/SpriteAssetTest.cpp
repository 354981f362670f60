/*
 * Loads sprites listed in a catalogue from a temporary directory, with and without a pixel
 * decoder. The fixture writes small files that hold just a PNG header, so the size comes from the
 * header and the pixels from whatever decoder a test installs. The decoder and the sprite registry
 * are process-wide, and the fixture resets both when it goes away. The last test goes through the
 * sprite lookup by name or id rather than through the loader.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"
#include "engine/graphics/SpriteAsset.h"
#include "engine/graphics/Sprites.h"
#include "engine/scene/Assets.h"
#include "tests/support/TempDir.h"

namespace {

// The signature and header chunk of a PNG of w x h (all the size check reads).
std::string PngHead(uint32_t w, uint32_t h) {
    std::string s = "\x89PNG\r\n\x1a\n";
    // Writes a 32-bit number with its high byte first, as PNG stores them: 60 becomes 00 00 00 3c.
    auto be = [&s](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>((v >> shift) & 0xff));
    };
    be(13);
    s += "IHDR";
    be(w);
    be(h);
    // The length is given because the bytes include zeros, and a plain C string would stop after
    // the second one. With two sizes of 4 bytes each they make up the 13 announced above.
    s += std::string("\x08\x06\x00\x00\x00", 5);
    be(0);  // crc: not checked here
    return s;
}

// Binary mode, so that the line-ending bytes in the PNG signature reach the disk unchanged on
// platforms that translate them.
void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

struct SpriteAssets : ::testing::Test {
    SpriteAssets() {
        Engine::RegisterSpriteAssets();
        Engine::Texture2D::SetDecoder({});
        Write(dir / "sprites_a.png", PngHead(60, 40));
        Write(dir / "wide.png", PngHead(20000, 4));
        Write(dir / "text.png", "just some words, long enough to be read");
        Write(dir / "level.json", R"({"name": "Level"})");
        // gone.png is listed here but never written, which gives the missing-file case.
        Write(dir / "catalogue.json", R"({"assets": [
            {"id": "0123456789abcdef0123456789abcdef", "address": "flags/aa", "kind": "sprite", "path": "sprites_a.png"},
            {"id": "1123456789abcdef0123456789abcdef", "address": "Wide", "kind": "sprite", "path": "wide.png"},
            {"id": "2123456789abcdef0123456789abcdef", "address": "Words", "kind": "sprite", "path": "text.png"},
            {"id": "3123456789abcdef0123456789abcdef", "address": "Gone", "kind": "sprite", "path": "gone.png"},
            {"id": "4123456789abcdef0123456789abcdef", "address": "Level", "kind": "template", "path": "level.json"}]})");
    }
    ~SpriteAssets() override {
        // A decoder installed by a test may hold a reference to one of its local variables, so it
        // must not stay installed once the test is over.
        Engine::Texture2D::SetDecoder({});
        Engine::Sprites::Clear();
    }
    TestSupport::TempDir dir;
    Engine::FrameLoop loop{std::make_unique<Engine::SimulatedClock>(60.0)};
};

TEST_F(SpriteAssets, HeadersGiveTheSizeAndBrokenFilesSayWhy) {
    Engine::Assets fresh(dir.Path(), &loop);
    struct Case {
        const char* address;
        int width, height;
        const char* error;  // empty: loads
    } cases[] = {
        {"flags/aa", 60, 40, ""},
        {"Wide", 0, 0, "a PNG of 20000 x 4 pixels (1 to 16384 a side)"},
        {"Words", 0, 0, "not a PNG file"},
        {"Gone", 0, 0, "no such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        std::string error;
        auto sprite = fresh.LoadNow<Engine::SpriteAsset>({Engine::AssetKey::By::Address, c.address}, error);
        if (*c.error == '\0') {
            ASSERT_TRUE(sprite) << error;
            EXPECT_EQ(sprite->width, c.width);
            EXPECT_EQ(sprite->height, c.height);
            EXPECT_EQ(sprite->texture, nullptr) << "no decoder is installed";
        } else {
            EXPECT_FALSE(sprite);
            // A substring match leaves the loader free to put more text around the reason.
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

TEST_F(SpriteAssets, TheDecoderFillsThePixelsAndASizeMismatchIsRefused) {
    Engine::Assets fresh(dir.Path(), &loop);
    int side = 60;
    Engine::Texture2D::SetDecoder([&side](const std::string&, std::string&) {
        return std::make_shared<Engine::Texture2D>(side, 40);
    });
    std::string error;
    auto sprite = fresh.LoadNow<Engine::SpriteAsset>({Engine::AssetKey::By::Address, "flags/aa"}, error);
    ASSERT_TRUE(sprite) << error;
    ASSERT_NE(sprite->texture, nullptr);
    EXPECT_EQ(sprite->texture->Width(), 60);

    // The decoder captured side by reference, so it now returns 61 x 40 for the same file. A new
    // Assets object is used so that the load starts over instead of relying on the one above.
    side = 61;
    Engine::Assets again(dir.Path(), &loop);
    EXPECT_FALSE(again.LoadNow<Engine::SpriteAsset>({Engine::AssetKey::By::Address, "flags/aa"}, error));
    EXPECT_NE(error.find("decodes to 61 x 40, its header says 60 x 40"), std::string::npos) << error;
}

TEST_F(SpriteAssets, ImagesFindCatalogueSpritesByAddressIdOrFileName) {
    Engine::Assets fresh(dir.Path(), &loop);
    Engine::Texture2D::SetDecoder([](const std::string&, std::string&) {
        return std::make_shared<Engine::Texture2D>(60, 40);
    });
    Engine::InstallSpriteResolver();
    auto byAddress = Engine::Sprites::Find("flags/aa", "");
    ASSERT_NE(byAddress, nullptr);
    Engine::Sprites::Clear();
    Engine::InstallSpriteResolver();
    EXPECT_NE(Engine::Sprites::Find("flags/aa.png", ""), nullptr) << "a flag's path with its extension";
    // An empty name leaves the id as the only thing to go by.
    EXPECT_NE(Engine::Sprites::Find("", "0123456789abcdef0123456789abcdef"), nullptr);
    EXPECT_EQ(Engine::Sprites::Find("Level", ""), nullptr) << "not a sprite";
    EXPECT_EQ(Engine::Sprites::Find("flags/zz", ""), nullptr);
    // Code's own textures keep precedence over the catalogue.
    auto own = Engine::Texture2D::Solid({1, 0, 0, 1});
    Engine::Sprites::Register("flags/aa", own);
    EXPECT_EQ(Engine::Sprites::Find("flags/aa", ""), own);
}

}  // namespace
