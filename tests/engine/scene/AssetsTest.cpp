/*
 * Drives an assets folder in a temporary directory through catalogue lookups, asynchronous and
 * synchronous loads, reference counts, resources and configuration files. The fixture writes a few
 * templates and a catalogue mixing good and bad entries, then opens the folder before each test.
 * Asynchronous loads complete when Frames advances the loop, or when the asset system is
 * destroyed, so tests look at a handle on both sides of that step. The configuration types are
 * registered under the names that the JSON files written by the tests refer to. Messages are
 * compared as text, so rewording one in the engine breaks these tests.
 */
#include <gtest/gtest.h>

#include "engine/scene/ConfigAsset.h"
#include "tests/engine/scene/AssetFixture.h"

using Engine::AssetKey;
using Engine::TemplateAsset;
using TestSupport::AssetFixture;

namespace {

// The catalogue refuses ids that are not 32 lowercase hexadecimal digits. All four here qualify,
// so the entries for the broken and the missing file get in and fail only when they are loaded.
constexpr const char* kLevelId = "0123456789abcdef0123456789abcdef";
constexpr const char* kPanelId = "fedcba9876543210fedcba9876543210";
constexpr const char* kBrokenId = "00000000000000000000000000000001";
constexpr const char* kMissingId = "00000000000000000000000000000002";

// Element type of GameTunables::rewards. An entry without an amount keeps 1, which the
// configuration test reads back from {"name": "weekly"}.
struct RewardEntry {
    std::string name;
    int amount = 1;
};
RAGFLIP_RECORD(RewardEntry, "Test.RewardEntry").Field("name", &RewardEntry::name).Field("amount", &RewardEntry::amount);

// The default is true so that a false read back can only have come from a file.
struct BaseConfig : Engine::ConfigAsset {
    bool enabled = true;
};
RAGFLIP_CONFIG(BaseConfig, "Test.BaseConfig").Field("enabled", &BaseConfig::enabled);

// The defaults differ from the values the test writes: winReward goes from 10 to 25 when its field
// is read, while levelToShowInterstitial still being 3 shows that a bad value was dropped.
struct GameTunables : BaseConfig {
    float winReward = 10.0f;
    int levelToShowInterstitial = 3;
    std::string title = "Ragflip";
    std::vector<RewardEntry> rewards;
    std::shared_ptr<BaseConfig> nested;
};
// Base makes the fields registered for BaseConfig readable here too; "enabled" in a GameTunables
// file sets the inherited member instead of being reported as unknown. The nested field is filled
// from a reference to another configuration file, not from an inline object.
RAGFLIP_CONFIG(GameTunables, "Test.GameTunables")
    .Base<BaseConfig>()
    .Field("winReward", &GameTunables::winReward)
    .Field("levelToShowInterstitial", &GameTunables::levelToShowInterstitial)
    .Field("title", &GameTunables::title)
    .Field("rewards", &GameTunables::rewards)
    .Field("nested", &GameTunables::nested);

// Opens the folder only after the templates are written. The file templates/missing.json is left
// out on purpose, so its catalogue entry points at nothing.
struct AssetsFixture : AssetFixture {
    void SetUp() override {
        Write("templates/level.json", R"({"name": "Level"})");
        Write("templates/panel.json", R"({"name": "Panel"})");
        // The text stops after a comma, so the file exists but cannot be parsed.
        Write("templates/broken.json", R"({"name": "Broken", )");
        // The raw string is closed and reopened around each id constant. The first four entries
        // are accepted; the last four are each refused for a different reason: upper-case id, path
        // leaving the folder, absolute path, and an id that Level already uses.
        Open(std::string(R"({"assets": [
            {"id": ")") + kLevelId + R"(", "address": "Level", "kind": "template", "path": "templates/level.json", "labels": ["Preload", "Levels"]},
            {"id": ")" + kPanelId + R"(", "address": "Panel", "kind": "template", "path": "templates/panel.json", "labels": ["Preload"]},
            {"id": ")" + kBrokenId + R"(", "address": "Broken", "kind": "template", "path": "templates/broken.json"},
            {"id": ")" + kMissingId + R"(", "address": "Missing", "kind": "template", "path": "templates/missing.json"},
            {"id": "ABCDEF0123456789ABCDEF0123456789", "address": "Upper", "kind": "template", "path": "templates/level.json"},
            {"id": "11111111111111111111111111111111", "address": "Escape", "kind": "template", "path": "../outside.json"},
            {"id": "22222222222222222222222222222222", "address": "Absolute", "kind": "template", "path": "/etc/passwd"},
            {"id": ")" + kLevelId + R"(", "address": "Twin", "kind": "template", "path": "templates/panel.json"}
        ]})");
    }
};

}  // namespace

TEST_F(AssetsFixture, CatalogueLooksUpByIdAddressAndLabelAndRefusesBadEntries) {
    const auto& catalogue = assets->Catalogue();
    ASSERT_NE(catalogue.FindById(kLevelId), nullptr);
    EXPECT_EQ(catalogue.FindById(kLevelId)->address, "Level");
    EXPECT_EQ(catalogue.FindByAddress("Panel")->id, kPanelId);
    // Labelled locations are expected in the order of the catalogue, Level before Panel. Level
    // carries two labels and is still found by this one.
    auto preload = assets->LocationsByLabel("Preload");
    ASSERT_EQ(preload.size(), 2u);
    EXPECT_EQ(preload[0]->address, "Level");
    EXPECT_EQ(preload[1]->address, "Panel");
    EXPECT_TRUE(assets->LocationsByLabel("Nothing").empty());

    // Upper-case ids, paths out of the folder and duplicate ids never enter the catalogue.
    EXPECT_EQ(catalogue.FindByAddress("Upper"), nullptr);
    EXPECT_EQ(catalogue.FindByAddress("Escape"), nullptr);
    EXPECT_EQ(catalogue.FindByAddress("Absolute"), nullptr);
    // The earlier entry keeps a shared id: FindById above still gives Level.
    EXPECT_EQ(catalogue.FindByAddress("Twin"), nullptr);
    std::string problems;
    for (const auto& p : catalogue.Problems()) problems += p + "\n";
    EXPECT_NE(problems.find("asset 'Upper': id 'ABCDEF0123456789ABCDEF0123456789' is not 32 lowercase hexadecimal"),
              std::string::npos) << problems;
    EXPECT_NE(problems.find("asset 'Escape': the path '../outside.json' leaves the assets folder"), std::string::npos);
    EXPECT_NE(problems.find("asset 'Absolute': the path '/etc/passwd' is absolute"), std::string::npos);
    EXPECT_NE(problems.find("asset 'Twin': duplicate id"), std::string::npos);

    // In turn: 31 digits, 32 characters ending in a 'g', nothing at all, and 32 digits of which
    // some are upper-case.
    for (const char* id : {"0123456789abcdef0123456789abcde", "0123456789abcdef0123456789abcdeg", "",
                           "0123456789ABCDEF0123456789abcdef"})
        EXPECT_FALSE(Engine::IsValidAssetId(id)) << id;
}

TEST_F(AssetsFixture, LoadsCompleteOnALaterFrameAndShareOneLoad) {
    // The same asset is asked for by id and by address before either load has finished, so the
    // second request has to join the first for both to end with one object.
    auto byId = assets->LoadByGuid<TemplateAsset>(kLevelId);
    auto byName = assets->LoadByName<TemplateAsset>("Level");
    int completions = 0;
    // The callback stays subscribed after Release, as the count of 1 after the frame shows.
    byId.Completed().Add([&] { ++completions; }).Release();
    EXPECT_FALSE(byId.IsDone());  // never inside the call
    EXPECT_FALSE(byName.IsDone());
    Frames(1);
    EXPECT_TRUE(byId.Succeeded());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(byId.Result(), byName.Result());  // one asset for both
    EXPECT_EQ(byId.Result()->root["name"], "Level");
    EXPECT_EQ(byId.Result()->Id(), kLevelId);

    // Already loaded: still asynchronous.
    auto again = assets->LoadByGuid<TemplateAsset>(kLevelId);
    bool ran = false;
    // The callback must not run inside OnCompleted even though the asset is cached; callers can
    // rely on the same order of events for cached and uncached assets.
    again.OnCompleted([&](const auto& h) { ran = h.Succeeded(); });
    EXPECT_FALSE(ran);
    Frames(1);
    EXPECT_TRUE(ran);
}

TEST_F(AssetsFixture, LoadsPendingWhenTheFolderClosesCompleteWithAnError) {
    auto cached = assets->LoadByGuid<TemplateAsset>(kLevelId);
    // This frame puts Level in the cache, so that the second pending load below is one answered
    // from there.
    Frames(1);
    ASSERT_TRUE(cached.Succeeded());
    // Each kind of pending load: being read, answered from the cache, unresolvable.
    std::vector<Engine::AssetHandle<TemplateAsset>> pending{assets->LoadByGuid<TemplateAsset>(kPanelId),
                                                            assets->LoadByGuid<TemplateAsset>(kLevelId),
                                                            assets->LoadByName<TemplateAsset>("Nowhere")};
    int completions = 0;
    for (auto& handle : pending)
        handle.OnCompleted([&](const Engine::AssetHandle<TemplateAsset>& h) { completions += h.Succeeded() ? 100 : 1; });
    Engine::LogCapture log;
    assets.reset();  // the frame that would complete them never runs
    EXPECT_EQ(completions, 3);
    // The handles outlive the asset system and must still answer for their state and error.
    for (auto& handle : pending) {
        EXPECT_TRUE(handle.IsDone());
        EXPECT_NE(handle.Error().find("the asset system was shut down"), std::string::npos) << handle.Error();
    }
}

// Runs one table of failing requests through the same checks: the handle completes on the next
// frame without a result, and its error is also the last one logged.
TEST_F(AssetsFixture, FailedLoadsCompleteWithAnErrorNamingTheAsset) {
    struct Case {
        // The load is wrapped in a function so that it starts inside its own case's trace and log
        // capture, not while the table is built. Rewrapping Op() as a handle to the base Asset
        // lets template and text loads share one table.
        std::function<Engine::AssetHandle<Engine::Asset>()> load;
        const char* message;
    };
    const Case cases[] = {
        {[&] { return Engine::AssetHandle<Engine::Asset>(assets->LoadByName<TemplateAsset>("Missing").Op()); },
         "Cannot load asset 'Missing' (templates/missing.json): no such file"},
        {[&] { return Engine::AssetHandle<Engine::Asset>(assets->LoadByName<TemplateAsset>("Broken").Op()); },
         "Cannot load asset 'Broken' (templates/broken.json): malformed JSON at line 1"},
        {[&] { return Engine::AssetHandle<Engine::Asset>(assets->LoadByName<TemplateAsset>("Nobody").Op()); },
         "Cannot load asset 'Nobody': no asset with address 'Nobody' in the catalogue"},
        {[&] { return Engine::AssetHandle<Engine::Asset>(assets->LoadByGuid<TemplateAsset>("xyz").Op()); },
         "Cannot load asset 'xyz': 'xyz' is not a valid asset id"},
        {[&] { return Engine::AssetHandle<Engine::Asset>(assets->Load<TemplateAsset>(AssetKey{AssetKey::By::Path, "../etc/passwd"}).Op()); },
         "leaves the assets folder"},
        {[&] { return Engine::AssetHandle<Engine::Asset>(assets->LoadByGuid<Engine::TextAsset>(kLevelId).Op()); },
         "Asset 'Level' (templates/level.json) is a template asset, not of the requested type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Engine::LogCapture capture;
        auto handle = c.load();
        bool completed = false;
        handle.OnCompleted([&](const auto&) { completed = true; });
        Frames(1);
        EXPECT_TRUE(completed);
        EXPECT_TRUE(handle.IsDone());
        EXPECT_FALSE(handle.Succeeded());
        EXPECT_EQ(handle.Result(), nullptr);
        EXPECT_NE(handle.Error().find(c.message), std::string::npos) << handle.Error();
        auto errors = capture.Messages(Engine::LogLevel::Error);
        ASSERT_FALSE(errors.empty());
        // Only the last logged error is compared, so a case may log others before it.
        EXPECT_EQ(errors.back(), handle.Error());
    }
    // A failed load holds no reference.
    EXPECT_EQ(assets->ReferenceCount(AssetKey{AssetKey::By::Address, "Broken"}), 0);
}

TEST_F(AssetsFixture, ReleaseCountsReferencesAndUnloadUnusedDropsWhatNobodyHolds) {
    const AssetKey level{AssetKey::By::Id, kLevelId};
    auto a = assets->LoadByGuid<TemplateAsset>(kLevelId);
    auto b = assets->LoadByName<TemplateAsset>("Level");
    // Both requests count towards one asset, whether made by id or by address, and they count at
    // once, before the load has completed.
    EXPECT_EQ(assets->ReferenceCount(level), 2);
    Frames(1);
    // A weak pointer watches the asset's lifetime without extending it.
    std::weak_ptr<TemplateAsset> weak = a.Result();
    assets->Release(a);
    assets->Release(a);  // a second release of the same handle does nothing
    EXPECT_EQ(assets->ReferenceCount(level), 1);
    EXPECT_TRUE(assets->IsCached(level));
    assets->Release(b);
    // Reaching zero drops the asset from the cache straight away, with no call to
    // UnloadUnusedAssets.
    EXPECT_EQ(assets->ReferenceCount(level), 0);
    EXPECT_FALSE(assets->IsCached(level));
    // The handles still hold their results; the asset lives while they do.
    EXPECT_FALSE(weak.expired());

    // Synchronous loads cache without counting; unused ones go on request.
    std::string error;
    auto panel = assets->LoadNow<TemplateAsset>(AssetKey{AssetKey::By::Address, "Panel"}, error);
    ASSERT_TRUE(panel) << error;
    // The local pointer keeps Panel in use, so nothing is dropped; after the reset the answer is
    // 1, for Panel alone, since Level has already left the cache.
    EXPECT_EQ(assets->UnloadUnusedAssets(), 0u);  // still held here
    panel.reset();
    EXPECT_EQ(assets->UnloadUnusedAssets(), 1u);
    EXPECT_FALSE(assets->IsCached(AssetKey{AssetKey::By::Address, "Panel"}));
}

TEST_F(AssetsFixture, ResourcesLoadByPathUnderTheResourcesFolder) {
    // Resource names leave out both the "resources/" folder and the ".json" ending: this file is
    // loaded as "skins/default".
    Write("resources/skins/default.json", R"({"name": "DefaultSkin"})");
    auto skin = Engine::Resources::Load<TemplateAsset>("skins/default");
    ASSERT_TRUE(skin);
    EXPECT_EQ(skin->root["name"], "DefaultSkin");
    EXPECT_EQ(Engine::Resources::Load<TemplateAsset>("skins/default"), skin);  // cached

    Engine::LogCapture capture;
    EXPECT_EQ(Engine::Resources::Load<TemplateAsset>("skins/none"), nullptr);
    // The fixture did write catalogue.json one level above the resources folder, so this fails
    // because the path climbs out, not because there is no such file.
    EXPECT_EQ(Engine::Resources::Load<TemplateAsset>("../catalogue"), nullptr);
    auto errors = capture.Messages(Engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("Cannot load resource 'skins/none': no such resource"), std::string::npos);
    EXPECT_NE(errors[1].find("Cannot load resource '../catalogue'"), std::string::npos);
}

TEST_F(AssetsFixture, ConfigAssetsKeepDefaultsWarnOnUnknownFieldsAndRejectWrongTypes) {
    // Sets enabled to false, against the default of true, to prove that the nested reference was
    // followed and read.
    Write("configs/base.json", R"({"config": "Test.BaseConfig", "fields": {"enabled": false}})");
    // One file covers the cases: an integer for a float field, an inherited field, a string where
    // an integer is expected, an unknown field, a list whose second entry is incomplete, and a
    // reference to another configuration. Only the string and the unknown field may be reported.
    Write("configs/tunables.json", R"({"config": "Test.GameTunables", "fields": {
        "winReward": 25, "enabled": false, "levelToShowInterstitial": "four", "colour": "red",
        "rewards": [{"name": "daily", "amount": 5}, {"name": "weekly"}],
        "nested": {"path": "configs/base.json"}}})");
    Engine::LogCapture capture;
    std::string error;
    // A bad field does not fail the load: the configuration is still returned and the problem goes
    // to the log.
    auto config = assets->LoadNow<GameTunables>(AssetKey{AssetKey::By::Path, "configs/tunables.json"}, error);
    ASSERT_TRUE(config) << error;
    EXPECT_FLOAT_EQ(config->winReward, 25.0f);
    EXPECT_FALSE(config->enabled);                   // a base type's field
    EXPECT_EQ(config->levelToShowInterstitial, 3);  // wrong type: the default stays
    EXPECT_EQ(config->title, "Ragflip");             // missing: the default
    ASSERT_EQ(config->rewards.size(), 2u);
    EXPECT_EQ(config->rewards[1].amount, 1);
    ASSERT_TRUE(config->nested);
    EXPECT_FALSE(config->nested->enabled);
    EXPECT_EQ(config->ConfigType(), "Test.GameTunables");

    // The whole list is compared, so any further error fails the test. Together with the warnings
    // below, this shows that the absent title and amount take their defaults silently.
    EXPECT_EQ(capture.Messages(Engine::LogLevel::Error),
              (std::vector<std::string>{
                  "configs/tunables.json: field 'levelToShowInterstitial': expected an integer, got a string"}));
    EXPECT_EQ(capture.Messages(Engine::LogLevel::Warning),
              (std::vector<std::string>{"configs/tunables.json: field 'colour': unknown field for Test.GameTunables"}));

    Write("configs/unknown.json", R"({"config": "Test.Nope"})");
    // The type name in the file decides what is built, so an unregistered name gives null and
    // fills the error string.
    EXPECT_FALSE(assets->LoadNow(AssetKey{AssetKey::By::Path, "configs/unknown.json"}, error));
    EXPECT_NE(error.find("unknown configuration type 'Test.Nope'"), std::string::npos) << error;

    // A configuration that refers to itself fails instead of recursing.
    Write("configs/self.json", R"({"config": "Test.GameTunables", "fields": {"nested": {"path": "configs/self.json"}}})");
    auto self = assets->LoadNow<GameTunables>(AssetKey{AssetKey::By::Path, "configs/self.json"}, error);
    ASSERT_TRUE(self);
    // Only the inner reference fails: the outer configuration is still returned, with nested left
    // null.
    EXPECT_FALSE(self->nested);
}
