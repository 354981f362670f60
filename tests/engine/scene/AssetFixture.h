#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Assets.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Template.h"
#include "tests/engine/scene/SceneFixture.h"
#include "tests/support/TempDir.h"

namespace TestSupport {

// A scene fixture with an assets folder of its own in a temporary directory.
struct AssetFixture : SceneFixture {
    TempDir dir;

    void Write(const std::string& relative, const std::string& text) {
        auto path = dir.Path() / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    // Writes the catalogue and opens the folder.
    Engine::Assets& Open(const std::string& catalogue = R"({"assets": []})") {
        Write("catalogue.json", catalogue);
        assets = std::make_unique<Engine::Assets>(dir.Path(), &loop);
        return *assets;
    }
    // Parses a template written inline and names it `file`.
    std::shared_ptr<Engine::TemplateAsset> Template(const std::string& json, const std::string& file = "t.json") {
        auto t = std::make_shared<Engine::TemplateAsset>();
        t->root = nlohmann::json::parse(json);
        t->SetIdentity("", file, "template", file);
        return t;
    }

    std::unique_ptr<Engine::Assets> assets;
};

}  // namespace TestSupport
