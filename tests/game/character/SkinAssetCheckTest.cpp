/*
 * Checks asset validation from both sides. The shipped assets must raise no shop problem, and a
 * copy with one deliberate mistake must raise the problem that names the mistake. Each case pairs
 * a JSON file and an edit with the text expected; EditedAssets applies the edit to its own copy,
 * and HasProblem searches the report made from that copy.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/scene/AssetValidation.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// A copy of the shipped assets with one file edited.
struct EditedAssets {
    TestSupport::TempDir dir;
    // fs::copy puts the contents of assets directly into the directory, so dir.Path() is itself
    // the asset root to validate.
    EditedAssets() { fs::copy(TestSupport::SourceDir() / "assets", dir.Path(), fs::copy_options::recursive); }
    void Edit(const std::string& file, const std::function<void(nlohmann::json&)>& change) {
        nlohmann::json j;
        // Both streams are temporaries: the reader closes at the end of this statement, before the
        // writer below truncates the same file.
        std::ifstream(dir.Path() / file) >> j;
        change(j);
        std::ofstream(dir.Path() / file) << j.dump();
    }
};

bool HasProblem(const Engine::AssetReport& report, const std::string& text) {
    for (const auto& p : report.problems)
        if (p.find(text) != std::string::npos) return true;
    return false;
}

// (The shipped catalogue passes: the app's asset validation run covers it.)
TEST(SkinAssetCheck, TheShippedSkinsRaiseNoShopProblem) {
    const Engine::AssetReport report = Engine::ValidateAssets(TestSupport::SourceDir() / "assets");
    // rfind from position 0 can match only at the very start, so this is a prefix test and
    // problems of other kinds are let through.
    for (const auto& p : report.problems)
        if (p.rfind("ShopConfig: ", 0) == 0) ADD_FAILURE() << p;
}

TEST(SkinAssetCheck, EachBrokenRuleIsReportedWithItsItem) {
    struct Case {
        const char* file;
        std::function<void(nlohmann::json&)> change;
        const char* problem;
    };
    // The two edits by index rely on the order in the skin files: SkinView at 0, PlayerController
    // at 1.
    const Case cases[] = {
        {"resources/skins/ninja.json",
         [](nlohmann::json& j) { j["components"].erase(1); },
         "Character item 'ninja': skin path 'skins/ninja' has no PlayerController at its root"},
        {"resources/skins/robot.json",
         [](nlohmann::json& j) { j["components"].erase(0); },
         "Character item 'robot': skin path 'skins/robot' has no SkinView at its root"},
        {"shop/items/astronaut.json",
         [](nlohmann::json& j) { j["fields"]["skinData"]["skinPath"] = "skins/nothing"; },
         "Character item 'astronaut': skin path 'skins/nothing' is not a template resource"},
        {"shop/items/astronaut.json",
         [](nlohmann::json& j) { j["fields"]["skinData"]["previewPath"] = ""; },
         "Character item 'astronaut': no preview path"},
        {"shop/items/robot.json", [](nlohmann::json& j) { j["fields"]["itemId"] = "ninja"; }, "item id 'ninja' is used twice"},
        {"shop/items/classic.json", [](nlohmann::json& j) { j["fields"]["isDefault"] = false; },
         "no Character item is the default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        // A new copy for each case keeps the edits from adding up.
        EditedAssets assets;
        assets.Edit(c.file, c.change);
        EXPECT_TRUE(HasProblem(Engine::ValidateAssets(assets.dir.Path()), c.problem));
    }
}

}  // namespace
