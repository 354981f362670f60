/*
 * Exercises textures and the sprite registry without any real image files. Loading hands the path
 * to an installed decoder function and turns its failure into one logged error and a null result.
 * The registry looks at registered textures first and then asks a resolver, remembering the
 * answer. Decoder and registry are process-wide, so the tests clear them around their use.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/graphics/Sprites.h"
#include "engine/graphics/Texture.h"

namespace {

TEST(Texture2D, LoadGoesThroughTheInstalledDecoderAndSaysWhyItFailed) {
    Engine::Texture2D::SetDecoder({});
    {
        Engine::LogCapture capture;
        EXPECT_EQ(Engine::Texture2D::Load("a.png"), nullptr);
        EXPECT_EQ(capture.Messages(Engine::LogLevel::Error),
                  std::vector<std::string>{"Cannot load the image 'a.png': no image decoder is installed"});
    }
    // The contract for a decoder: return a texture, or return null and put the reason in error,
    // which ends up after the path in the log line.
    Engine::Texture2D::SetDecoder([](const std::string& path, std::string& error) -> std::shared_ptr<Engine::Texture2D> {
        if (path == "ok.png") return std::make_shared<Engine::Texture2D>(3, 2);
        error = "truncated";
        return nullptr;
    });
    Engine::LogCapture capture;
    auto loaded = Engine::Texture2D::Load("ok.png");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Width(), 3);
    EXPECT_EQ(Engine::Texture2D::Load("bad.png"), nullptr);
    EXPECT_EQ(capture.Messages(Engine::LogLevel::Error),
              std::vector<std::string>{"Cannot load the image 'bad.png': truncated"});
    Engine::Texture2D::SetDecoder({});
}

TEST(Texture2D, PixelsRoundTripAndOutsideReadsClampToTheEdge) {
    Engine::Texture2D texture(2, 1);
    texture.SetPixel(0, 0, Engine::Color(1, 0, 0, 1));
    texture.SetPixel(1, 0, Engine::Color(0, 0, 1, 0.5f));
    texture.SetPixel(5, 5, Engine::Color(0, 1, 0, 1));  // ignored
    // x = -3 clamps to 0, the red pixel; (9, 9) below clamps to (1, 0).
    EXPECT_EQ(texture.GetPixel(-3, 0), Engine::Color(1, 0, 0, 1));
    const Engine::Color right = texture.GetPixel(9, 9);
    EXPECT_EQ(right.b, 1.0f);
    // Channels are kept in 8 bits, and 0.5 * 255 = 127.5 is no whole number, so alpha may come
    // back slightly off.
    EXPECT_NEAR(right.a, 0.5f, 1.0f / 255.0f);
    const uint64_t version = texture.Version();
    Engine::LogCapture capture;
    // Two pixels of four bytes need 8 bytes; 3 are refused.
    texture.SetPixels(std::vector<uint8_t>(3, 0));
    EXPECT_EQ(texture.Version(), version) << "a wrong size changes nothing";
    EXPECT_EQ(capture.Count(Engine::LogLevel::Error), 1u);
}

TEST(Sprites, RegisteredTexturesWinAndTheResolverIsAskedOncePerName) {
    Engine::Sprites::Clear();
    auto preview = std::make_shared<Engine::RenderTexture>(1024, 1024, 24, 2);
    Engine::Sprites::Register("Preview", preview);
    int asked = 0;
    Engine::Sprites::SetResolver([&](std::string_view name, std::string_view) -> std::shared_ptr<Engine::Texture> {
        ++asked;
        return name == "Coin" ? Engine::Texture2D::Solid(Engine::Color(1, 1, 0)) : nullptr;
    });
    EXPECT_EQ(Engine::Sprites::Find("Preview", ""), preview);
    EXPECT_EQ(asked, 0);
    // Drawn every frame: the loader is not asked again, found or not.
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_NE(Engine::Sprites::Find("Coin", ""), nullptr);
        EXPECT_EQ(Engine::Sprites::Find("Nothing", ""), nullptr);
    }
    // Six lookups, two questions: the null for Nothing is remembered just as the texture for Coin
    // is.
    EXPECT_EQ(asked, 2);
    // An id names the texture before the name does.
    Engine::Sprites::Register("0123456789abcdef0123456789abcdef", preview);
    EXPECT_EQ(Engine::Sprites::Find("Coin", "0123456789abcdef0123456789abcdef"), preview);
    EXPECT_EQ(preview->Width(), 1024);
    EXPECT_EQ(preview->AntiAliasing(), 2);
    Engine::Sprites::Clear();
}

}  // namespace
