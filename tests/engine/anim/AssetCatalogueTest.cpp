/*
 * Checks that a template can name its controller by catalogue address and that the controller and
 * its clip then work on the instantiated object. The test writes a catalogue, clip, two
 * controllers and a template, instantiates the template and evaluates the Animator once. It then
 * loads a clip and a faulty controller straight from the catalogue.
 */
#include "engine/anim/Animator.h"
#include "tests/engine/scene/AssetFixture.h"

using TestSupport::AssetFixture;

TEST_F(AssetFixture, TemplatesNameAControllerThroughTheCatalogue) {
    Open(R"({"assets": [
        {"id": "00000000000000000000000000000a01", "address": "Flow", "kind": "controller", "path": "controllers/flow.json"},
        {"id": "00000000000000000000000000000a02", "address": "Broken", "kind": "controller", "path": "controllers/broken.json"},
        {"id": "00000000000000000000000000000a03", "address": "Wave", "kind": "clip", "path": "clips/wave.json"}]})");
    Write("clips/wave.json", R"({"name": "wave", "curves": [{"property": "localPosition", "keys": [[0, [0, 5, 0]]]}]})");
    // The clip path is relative to the controller's own folder, hence the step up out of
    // controllers/.
    Write("controllers/flow.json", R"({"parameters": [{"name": "go", "type": "trigger"}],
        "layers": [{"states": [{"name": "idle", "clip": "../clips/wave.json"}, {"name": "run"}],
                    "transitions": [{"from": "idle", "to": "run", "conditions": [{"parameter": "go", "mode": "If"}]}]}]})");
    Write("controllers/broken.json", R"({"layers": [{"default": "nowhere", "states": [{"name": "idle"}]}]})");

    auto t = Template(R"({"name": "Hero", "components": [{"type": "Animator", "fields": {"controller": "Flow", "speed": 2}}]})");
    Engine::GameObject* hero = Engine::Instantiate(t);
    ASSERT_TRUE(hero);
    auto* animator = hero->GetComponent<Engine::Animator>();
    ASSERT_TRUE(animator);
    ASSERT_TRUE(animator->Controller());
    EXPECT_EQ(animator->speed, 2.0f);
    // A zero step is enough to enter idle and apply its key at time 0, which puts y at 5.
    animator->Update(0.0f);
    EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("idle"));
    EXPECT_EQ(hero->GetTransform()->LocalPosition().y, 5.0f);

    std::string error;
    EXPECT_TRUE(assets->LoadNow<Engine::AnimationClip>(Engine::AssetKey{Engine::AssetKey::By::Address, "Wave"}, error))
        << error;
    // The faulty entry did not stop the catalogue from opening or Flow from loading. Its error
    // appears when it is requested itself.
    EXPECT_FALSE(assets->LoadNow(Engine::AssetKey{Engine::AssetKey::By::Address, "Broken"}, error));
    EXPECT_NE(error.find("controllers/broken.json: layers[0].default: unknown state 'nowhere'"), std::string::npos)
        << error;
}
