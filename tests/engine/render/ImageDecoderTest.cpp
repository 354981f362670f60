/*
 * Loads an absent file and a file of plain text as textures and checks that each gives null and
 * logs exactly one error opening with its path.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Log.h"
#include "engine/graphics/Texture.h"
#include "engine/render/ImageDecoder.h"
#include "tests/support/TempDir.h"

namespace {

TEST(ImageDecoder, MissingAndBrokenFilesGiveNullAndOneError) {
    Engine::InstallImageDecoder();
    TestSupport::TempDir dir;
    {
        std::ofstream broken(dir / "broken.png", std::ios::binary);
        broken << "not a picture";
    }
    for (const std::string& path : {dir / "absent.png", dir / "broken.png"}) {
        Engine::LogCapture capture;
        EXPECT_EQ(Engine::Texture2D::Load(path), nullptr) << path;
        ASSERT_EQ(capture.Count(Engine::LogLevel::Error), 1u) << path;
        // rfind from position 0 accepts only a prefix, so the reason after the colon may vary.
        EXPECT_EQ(capture.Messages(Engine::LogLevel::Error)[0].rfind("Cannot load the image '" + path + "': ", 0), 0u);
    }
}

}  // namespace
