/*
 * Checks the shop catalogue at three levels. The shipped assets are loaded by address and compared
 * with the expected skins and reward sequence. Lookups then run on catalogues built in memory,
 * including ids and categories that are not there. Last, small asset directories are written to
 * disk, one per case, and passed to the asset validation, which must report the broken field and
 * accept the one good catalogue.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/scene/AssetValidation.h"
#include "engine/scene/Assets.h"
#include "game/meta/Shop/ShopInstaller.h"
#include "tests/game/meta/ShopFixture.h"
#include "tests/support/TempDir.h"

using Engine::LogCapture;
using Engine::LogLevel;
using Game::Shop::Data::CategoryType;
using Game::Shop::Data::ShopConfig;

namespace {

// Matches a part of a line, so a reported problem may carry a file name or other text around the
// expected words.
bool AnyContains(const std::vector<std::string>& lines, const std::string& part) {
    for (const auto& line : lines)
        if (line.find(part) != std::string::npos) return true;
    return false;
}

// Creates the parent directories first, so a nested name such as scenes/build.json works in an
// empty directory. The temporary stream is closed at the end of its statement, so the text is
// written out before the validation reads it.
void Write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

}  // namespace

TEST(ShopCatalogue, TheShippedCatalogueHasTheFourSkinsAndTheirSequence) {
    Engine::FrameLoop loop{std::make_unique<Engine::SimulatedClock>(60.0)};
    Engine::Assets assets(TestSupport::SourceDir() / "assets", &loop);
    std::string error;
    auto installer = assets.LoadNow<Game::Shop::ShopInstaller>({Engine::AssetKey::By::Address, "ShopInstaller"}, error);
    ASSERT_TRUE(installer) << error;
    // The comparison below is between shared pointers, so the installer's reference and this load
    // must give the very same object; an equal copy would fail.
    auto config = assets.LoadNow<ShopConfig>({Engine::AssetKey::By::Address, "ShopConfig"}, error);
    ASSERT_TRUE(config) << error;
    EXPECT_EQ(installer->m_shopConfig, config) << "the installer binds the catalogue asset itself";

    const auto& skins = config->GetItems(CategoryType::Character);
    ASSERT_EQ(skins.size(), 4u);
    const char* ids[] = {"classic", "ninja", "robot", "astronaut"};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(ids[i]);
        EXPECT_EQ(skins[i]->ID(), ids[i]);
        EXPECT_EQ(skins[i]->IsDefault(), i == 0) << "classic is the one default";
        EXPECT_EQ(skins[i]->SkinData().skinPath, std::string("skins/") + ids[i]);
        EXPECT_FALSE(skins[i]->SkinData().previewPath.empty());
    }
    ASSERT_EQ(config->RewardSequence().size(), 3u);
    // The default skin is not a reward: four skins, but three steps, with classic left out.
    const std::pair<const char*, int> sequence[] = {{"ninja", 2}, {"robot", 3}, {"astronaut", 4}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(config->RewardSequence()[i].id, sequence[i].first);
        EXPECT_EQ(config->RewardSequence()[i].maxLevels, sequence[i].second);
        EXPECT_EQ(config->RewardSequence()[i].categoryType, CategoryType::Character);
    }
    EXPECT_EQ(config->AllItemsCount(), 4);
}

TEST(ShopCatalogue, LookupsFollowCategoryAndExactIds) {
    auto config = TestSupport::SmallCatalogue();
    // A second entry of a category is never read: the first one answers.
    config->categoryDatas.push_back(TestSupport::MakeCategory(CategoryType::Character, {{"shadow", true}}));

    // An id is found only with its exact case and in its own category. Ninja differs from ninja by
    // one letter, ninja is no Bonus item, and shadow sits in the second Character entry, so these
    // all give null, as does the empty id.
    struct Case {
        CategoryType category;
        const char* id;
        bool found;
    } cases[] = {{CategoryType::Character, "ninja", true}, {CategoryType::Character, "Ninja", false},
                 {CategoryType::Bonus, "ninja", false},    {CategoryType::Bonus, "rocket", true},
                 {CategoryType::Character, "shadow", false}, {CategoryType::Character, "", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto item = config->GetItem(c.category, c.id);
        EXPECT_EQ(item != nullptr, c.found);
        if (item) {
            EXPECT_EQ(item->ID(), c.id);
        }
    }
    EXPECT_EQ(config->GetItems(CategoryType::Character).size(), 3u);
    // The count runs over every entry, even the one the lookups never reach: 3 characters, 2 bonus
    // items and shadow make 6, while the Character list above still has 3.
    EXPECT_EQ(config->AllItemsCount(), 6);

    const auto robot = config->GetSequenceData("robot");
    EXPECT_EQ(robot.id, "robot");
    EXPECT_EQ(robot.maxLevels, 3);
    // classic is in the catalogue but has no step in the sequence. The answer is then a default
    // entry, not an error, and a caller can tell it by its empty id.
    const auto none = config->GetSequenceData("classic");
    EXPECT_EQ(none.categoryType, CategoryType::Character);
    EXPECT_EQ(none.id, "");
    EXPECT_EQ(none.maxLevels, 0);
}

TEST(ShopCatalogue, AMissingCategoryIsAnErrorAndAnEmptyList) {
    auto config = std::make_shared<ShopConfig>();
    config->categoryDatas.push_back(TestSupport::MakeCategory(CategoryType::Character, {{"classic", true}}));
    // Must exist before the lookups, since each of the two logs its own error: one for the list
    // and one for the single item.
    LogCapture capture;
    EXPECT_TRUE(config->GetItems(CategoryType::Bonus).empty());
    EXPECT_EQ(config->GetItem(CategoryType::Bonus, "jetpack"), nullptr);
    const auto errors = capture.Messages(LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("has no category Bonus"), std::string::npos) << errors[0];
}

TEST(ShopCatalogue, BrokenCataloguesFailValidationNamingTheField) {
    // Every character is a hero with a preview (the validation checks skins too).
    const std::string skin = R"("skinData": {"skinPath": "skins/hero", "previewPath": "skins/hero"})";
    // The index is the file number: i0 is a default item a, i1 is b, i2 uses the id a again and i3
    // has an empty id. The cases refer to them by these file names, so a new item belongs at the
    // end.
    const std::string items[] = {
        R"({"config": "Game.Shop.Data.ShopItemConfig", "fields": {"itemId": "a", "isDefault": true, )" + skin + "}}",
        R"({"config": "Game.Shop.Data.ShopItemConfig", "fields": {"itemId": "b", )" + skin + "}}",
        R"({"config": "Game.Shop.Data.ShopItemConfig", "fields": {"itemId": "a", )" + skin + "}}",
        R"({"config": "Game.Shop.Data.ShopItemConfig", "fields": {"itemId": "", )" + skin + "}}",
    };
    // The fields text is the body of the shop config, and a null problem marks the case that must
    // pass. Each broken case breaks one rule: i0 with i2 repeats the id a, a default item in Bonus
    // does not stand in for a default character, and a sequence step for Character b fails when b
    // is listed only under Bonus.
    struct Case {
        const char* name;
        const char* fields;
        const char* problem;
    } cases[] = {
        {"fine", R"("categoryDatas": [{"categoryType": "Character", "allItems": [{"path": "i0.json"}, {"path": "i1.json"}]}],
                    "rewardSequence": [{"categoryType": "Character", "id": "b", "maxLevels": 2}])",
         nullptr},
        {"twice the same id", R"("categoryDatas": [{"categoryType": "Character", "allItems": [{"path": "i0.json"}, {"path": "i2.json"}]}])",
         "field 'categoryDatas': every item must be set, with an id unique within its category"},
        {"no default character", R"("categoryDatas": [{"categoryType": "Character", "allItems": [{"path": "i1.json"}]},
                                                      {"categoryType": "Bonus", "allItems": [{"path": "i0.json"}]}])",
         "field 'categoryDatas': needs a Character category with a default item"},
        {"sequence names another category", R"("categoryDatas": [{"categoryType": "Character", "allItems": [{"path": "i0.json"}]},
                                                                 {"categoryType": "Bonus", "allItems": [{"path": "i1.json"}]}],
                                               "rewardSequence": [{"categoryType": "Character", "id": "b", "maxLevels": 1}])",
         "field 'rewardSequence': every id must name an item of its category"},
        {"negative levels", R"("categoryDatas": [{"categoryType": "Character", "allItems": [{"path": "i0.json"}, {"path": "i1.json"}]}],
                               "rewardSequence": [{"categoryType": "Character", "id": "b", "maxLevels": -1}])",
         "rewardSequence[0].maxLevels"},
        {"unknown category", R"("categoryDatas": [{"categoryType": "Hat", "allItems": []}])", "categoryDatas[0].categoryType"},
        {"empty id", R"("categoryDatas": [{"categoryType": "Character", "allItems": [{"path": "i0.json"}, {"path": "i3.json"}]}])",
         "field 'categoryDatas': every item must be set, with an id unique within its category"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory for each case keeps the files of one catalogue out of the next one's
        // validation.
        TestSupport::TempDir dir;
        for (size_t i = 0; i < std::size(items); ++i) Write(dir.Path() / ("i" + std::to_string(i) + ".json"), items[i]);
        Write(dir.Path() / "catalogue.json", R"({"assets": [{"id": "0123456789abcdef0123456789abcdef",
            "address": "ShopConfig", "kind": "config", "path": "shop.json"}]})");
        Write(dir.Path() / "scenes/build.json", R"({"scenes": []})");
        // The prefab that skinPath and previewPath of every item point to, so that a skin problem
        // does not spoil the case that must be clean.
        Write(dir.Path() / "resources/skins/hero.json", R"({"name": "Hero", "components": [
            {"type": "Game.Character.SkinModule.SkinView"}, {"type": "Game.Character.PlayerController"}]})");
        Write(dir.Path() / "shop.json", std::string(R"({"config": "Game.Shop.Data.ShopConfig", "fields": {)") + c.fields + "}}");
        const Engine::AssetReport report = Engine::ValidateAssets(dir.Path());
        // The good catalogue must give no problem at all, while a broken one only has to include
        // the expected text, so further problems in its report do not fail the case.
        if (!c.problem) {
            EXPECT_TRUE(report.problems.empty()) << ::testing::PrintToString(report.problems);
        } else {
            EXPECT_TRUE(AnyContains(report.problems, c.problem)) << ::testing::PrintToString(report.problems);
        }
    }
}
