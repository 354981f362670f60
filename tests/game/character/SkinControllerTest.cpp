/*
 * Runs the skin controller against the real shop and scene to check how the hero is made,
 * replaced, revived and let go. An equip in the shop reaches the controller, which builds the new
 * hero, raises SkinChanged and cuts off the old one in the same call; the old object itself is
 * gone only after the next frame. Many checks therefore come in pairs, one right after the call
 * and one a frame later. The last test compares the catalogue's skins with the classic one by
 * playing the same scripted jump.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "game/character/ActiveRagdoll.h"
#include "game/character/PlayerController.h"
#include "game/character/SkinController.h"
#include "game/input/GameInputController.h"
#include "game/meta/Shop/ShopConfig.h"
#include "game/meta/Shop/ShopData.h"
#include "tests/support/HeroScope.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Game::Character::PlayerController;
using Game::Character::SkinModule::SkinView;
using Game::Shop::Data::CategoryType;
using TestSupport::HeroScope;

// The shipped assets with two test templates among the resources: one
// without SkinView, one that does not build.
struct AssetsWithBrokenSkins {
    // The templates are written below resources, and the shop refers to them by path without
    // folder or extension: resources/broken/bare.json is 'broken/bare'.
    TestSupport::TempDir dir;
    AssetsWithBrokenSkins() {
        fs::copy(TestSupport::SourceDir() / "assets", dir.Path(), fs::copy_options::recursive);
        fs::create_directories(dir.Path() / "resources" / "broken");
        std::ofstream(dir.Path() / "resources" / "broken" / "bare.json") << R"({"name": "Bare", "children": [{"name": "Box"}]})";
        // SkinView comes first here, so the missing SkinView cannot be the reason for the refusal;
        // the unknown second component is.
        std::ofstream(dir.Path() / "resources" / "broken" / "wrong.json")
            << R"({"name": "Wrong", "components": [{"type": "Game.Character.SkinModule.SkinView"}, {"type": "NoSuchThing"}]})";
    }
};

// The member order matters. The scope is built from the path of the copied files, and the
// connection's handler writes to changed, so both files and changed must be there first and, as
// members die in reverse order, go last.
struct Skins : ::testing::Test {
    AssetsWithBrokenSkins files;
    HeroScope scope{files.dir.Path()};
    std::vector<SkinView*> changed;
    Engine::Connection connection = scope.skins->SkinChanged.Add([this](SkinView* skin) { changed.push_back(skin); });

    // Adds a Character item to the live catalogue without any check of the path, so that a bad one
    // is met when the item is equipped. The other fields keep their defaults.
    void AddItem(const std::string& id, const std::string& path) {
        auto config = scope.app->Resolve<Game::Shop::Data::ShopConfig>();
        auto item = std::make_shared<Game::Shop::Data::ShopItemConfig>();
        item->itemId = id;
        item->skinData.skinPath = path;
        // By reference, since an item pushed into a copy of the category would never reach the
        // shop.
        for (auto& category : config->categoryDatas)
            if (category.categoryType == CategoryType::Character) category.allItems.push_back(item);
    }
    // Counts the heroes among the scene's roots. One already marked for destruction is left out,
    // as it stays in the scene until the frame ends its life.
    size_t Heroes() const {
        size_t count = 0;
        for (Engine::GameObject* root : scope.scene->GetRootGameObjects())
            if (root->GetComponent<PlayerController>() && !root->IsDestroyRequested()) ++count;
        return count;
    }
};

TEST_F(Skins, NoHeroBeforeTheFirstUpdateThenTheEquippedOneAtTheStartPoint) {
    EXPECT_EQ(scope.skins->GetPlayerController(), nullptr);
    // The start point is moved off the origin and turned before the hero exists, so a hero made
    // with a default transform would fail the checks below.
    scope.start->GetTransform()->SetPositionAndRotation({1, 0, 2}, Engine::Euler({0, 90, 0}));
    scope.skins->UpdateSkin();
    ASSERT_NE(scope.skins->GetPlayerController(), nullptr);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0], scope.skins->CurrentSkin());
    const Engine::Transform* root = changed[0]->GetTransform();
    EXPECT_NEAR(glm::length(root->Position() - Engine::Vector3(1, 0, 2)), 0.0f, 1e-4f);
    EXPECT_NEAR(Engine::Angle(root->Rotation(), Engine::Euler({0, 90, 0})), 0.0f, 0.01f);
}

// Every way an equip can fail keeps the hero in place, says why with id and
// path, leaves no half-made hero behind and raises no SkinChanged.
TEST_F(Skins, AnEquipThatCannotMakeAHeroKeepsTheOneInPlace) {
    // 'pirate' from the table below is left out here on purpose: it stands for an id that the
    // catalogue does not know.
    AddItem("ghost", "skins/ghost");
    AddItem("config", "CoreLoaderConfigs");
    AddItem("bare", "broken/bare");
    AddItem("wrong", "broken/wrong");
    struct Case {
        const char* id;
        const char* expected;  // part of the error
    };
    const Case cases[] = {{"pirate", "Cannot make the hero 'pirate': the shop catalogue has no Character item"},
                          {"ghost", "Cannot make the hero 'ghost' from 'skins/ghost'"},
                          {"config", "Cannot make the hero 'config' from 'CoreLoaderConfigs'"},
                          {"bare", "Cannot make the hero 'bare' from 'broken/bare': its root has no SkinView"},
                          {"wrong", "Cannot make the hero 'wrong' from 'broken/wrong'"}};
    ASSERT_TRUE(scope.Spawn());
    SkinView* hero = scope.skins->CurrentSkin();
    // Spawn has raised SkinChanged for the first hero; clearing the list lets the loop demand that
    // it stays empty.
    changed.clear();
    scope.Frames(1);
    // Taken after a frame, so that roots which the spawn left to be destroyed do not count in the
    // baseline.
    const size_t roots = scope.scene->RootCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A capture for each case, so that the error of an earlier case cannot satisfy a later
        // one.
        Engine::LogCapture log;
        scope.shop->EquipItem(CategoryType::Character, c.id);
        // Destruction takes effect with a frame, so a discarded instance could still be among the
        // roots before this.
        scope.Frames(1);
        EXPECT_EQ(scope.skins->CurrentSkin(), hero);
        EXPECT_TRUE(changed.empty());
        EXPECT_EQ(scope.scene->RootCount(), roots) << "a failed instance stayed";
        bool said = false;
        for (const auto& message : log.Messages(Engine::LogLevel::Error)) said = said || message.find(c.expected) != std::string::npos;
        EXPECT_TRUE(said) << "no error containing: " << c.expected << (log.Messages(Engine::LogLevel::Error).empty() ? "" : "; got: " + log.Messages(Engine::LogLevel::Error).front());
    }
    // Nothing equipped in the category at all.
    scope.shop->Data().EquippedItems.erase(CategoryType::Character);
    Engine::LogCapture log;
    // Called directly, because with the category's entry erased there is no equip to set the
    // controller off.
    scope.skins->UpdateSkin();
    EXPECT_EQ(scope.skins->CurrentSkin(), hero);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Cannot make the hero: no Character item is equipped; the hero stays"));
}

// Walks through four equips in one scene and checks the old hero twice each time: cut off within
// the call, destroyed a frame later.
TEST_F(Skins, AnEquipReplacesTheHeroAtOnceAndOnlyOneRemains) {
    ASSERT_TRUE(scope.Spawn());
    scope.Seconds(0.5f);
    auto input = scope.level->Resolve<Game::Input::GameInputController>();
    for (const char* id : {"ninja", "robot", "astronaut", "classic"}) {
        SCOPED_TRACE(id);
        // Refs instead of plain pointers, as they turn false when their object is destroyed; the
        // check after the next frame depends on that.
        Engine::Ref<Engine::GameObject> old(scope.skins->CurrentSkin()->GetGameObject());
        // The hips are fetched before the equip, while the old hero is still whole.
        Engine::Ref<Engine::Rigidbody> oldHips(old->GetComponent<PlayerController>()->activeRagdoll->PhysicalTorso());
        scope.shop->TryUnlockAndEquip(CategoryType::Character, id, false);
        // Cut off in the same call: inactive, no touch handler of its own left.
        ASSERT_TRUE(old);
        EXPECT_FALSE(old->ActiveInHierarchy());
        EXPECT_FALSE(oldHips->IsActiveAndEnabled());
        // The one handler left belongs to the new hero. A count of 2 would mean that the old one
        // still hears touches.
        EXPECT_EQ(input->OnTouchStarted.Count(), 1u);
        EXPECT_EQ(input->OnTouchFinished.Count(), 1u);
        EXPECT_EQ(scope.shop->EquippedItem(CategoryType::Character), id);
        scope.Frames(1);
        EXPECT_FALSE(old);
        EXPECT_EQ(Heroes(), 1u);
    }
    // One change from Spawn and one for each of the four ids: 1 + 4 = 5.
    EXPECT_EQ(changed.size(), 5u);
    // A bonus item is not a hero.
    SkinView* hero = scope.skins->CurrentSkin();
    // The id is that of a real Character item, so it is the category alone that makes the
    // controller ignore the call.
    scope.skins->OnSkinChanged(CategoryType::Bonus, "classic");
    EXPECT_EQ(scope.skins->CurrentSkin(), hero);
    EXPECT_EQ(changed.size(), 5u);
}

TEST_F(Skins, ARevivedHeroIsFreshAtTheRevivePoint) {
    ASSERT_TRUE(scope.Spawn());
    PlayerController* first = scope.Player();
    // A touch, its release and a push leave the first hero in the middle of things, so state
    // carried over to its successor would show in the flags and flip counts below.
    first->TouchStarted();
    scope.Frames(10);
    first->TouchFinished();
    first->Push({0, 0, -2}, Engine::ForceMode::VelocityChange);
    Engine::GameObject* point = Engine::GameObject::Create("Revive");
    point->GetTransform()->SetPositionAndRotation({0, 0, 5}, Engine::Euler({0, 180, 0}));
    scope.skins->Revive(point->GetTransform());
    // Fetched anew, because Revive makes another hero and the first pointer must not be used from
    // here on.
    PlayerController* revived = scope.Player();
    ASSERT_NE(revived, first);
    EXPECT_TRUE(revived->canFail && revived->canStabilize && revived->characterInIdle && !revived->flipStarted);
    EXPECT_EQ(revived->successFlipCount + revived->totalFlipCount, 0);
    EXPECT_NEAR(glm::length(revived->GetTransform()->Position() - Engine::Vector3(0, 0, 5)), 0.0f, 1e-4f);
    EXPECT_NEAR(Engine::Angle(revived->GetTransform()->Rotation(), Engine::Euler({0, 180, 0})), 0.0f, 0.01f);
    scope.Seconds(1.0f);  // the first hero's pending kill never reaches anything
    // Without a revive point it stays at the start point.
    scope.skins->Revive(nullptr);
    EXPECT_NEAR(glm::length(scope.Player()->GetTransform()->Position() - Engine::Vector3(0, 0, 2)), 0.0f, 1e-4f);
    // The hero stood at z = 2 after the revive without a point; the reset brings it to the origin,
    // so this step is seen to move it.
    scope.skins->ResetPlayerPosition();
    EXPECT_NEAR(glm::length(scope.Player()->GetTransform()->Position()), 0.0f, 1e-4f);
}

TEST_F(Skins, TheEndOfTheScopeDestroysTheHeroAndLetsGoOfItsServices) {
    ASSERT_TRUE(scope.Spawn());
    Engine::Ref<Engine::GameObject> hero(scope.skins->CurrentSkin()->GetGameObject());
    // Held weakly, so that the test does not keep the input controller alive itself.
    std::weak_ptr<Game::Input::GameInputController> input = scope.level->Resolve<Game::Input::GameInputController>();
    scope.skins.reset();
    scope.level.reset();
    // The hero object still exists here, which gives the next two checks their meaning: it must be
    // inactive and must have given up its share of the input controller before it is destroyed.
    ASSERT_TRUE(hero);
    EXPECT_FALSE(hero->ActiveInHierarchy());
    EXPECT_TRUE(input.expired()) << "the hero keeps the scope's touch input alive";
    scope.Frames(1);
    EXPECT_FALSE(hero);
}

// The skins share one rig: each stands and jumps as the classic hero does.
TEST(CatalogueSkins, StandAndJumpLikeTheClassicHero) {
    // The tilts are angles between the torso's up axis and the world's; apex is the greatest rise
    // of the hips above their height at the press.
    struct Figures {
        float standTilt, landingTilt, apex;
    };
    // Plays one skin in a scope of its own: stand for a second, hold a touch for a quarter of a
    // second, then follow 100 frames of the jump.
    auto run = [](const std::string& id) {
        HeroScope scope(TestSupport::SourceDir() / "assets");
        scope.shop->TryUnlockAndEquip(CategoryType::Character, id, false);
        // EXPECT and not ASSERT, since an ASSERT leaves the function with a plain return and this
        // lambda returns a value.
        EXPECT_TRUE(scope.Spawn()) << id;
        PlayerController* player = scope.Player();
        auto tilt = [&] {
            return Engine::Angle(player->activeRagdoll->PhysicalTorso()->Rotation() * Engine::Vector3(0, 1, 0),
                                 Engine::Vector3(0, 1, 0));
        };
        scope.Seconds(1.0f);
        Figures f{tilt(), 0.0f, 0.0f};
        // The script's clock has already run through the spawn and the second of standing, so the
        // touch is timed from now, not from zero.
        const double t = scope.script.Elapsed();
        scope.script.Press(t, 0, HeroScope::Spot()).Release(t + 0.25, 0);
        const float startY = player->HipsPosition().y;
        for (int i = 0; i < 100; ++i) {
            scope.Frames(1);
            // Sampled after each frame, as the peak lies somewhere inside the 100 frames; starting
            // from 0, it cannot come out negative.
            f.apex = std::max(f.apex, player->HipsPosition().y - startY);
        }
        f.landingTilt = tilt();
        return f;
    };
    const Figures classic = run("classic");
    for (const char* id : {"ninja", "robot", "astronaut"}) {
        SCOPED_TRACE(id);
        const Figures f = run(id);
        EXPECT_NEAR(f.standTilt, classic.standTilt, 1.0f);
        EXPECT_NEAR(f.landingTilt, classic.landingTilt, 1.0f);
        EXPECT_NEAR(f.apex, classic.apex, 0.01f);
    }
}

}  // namespace
