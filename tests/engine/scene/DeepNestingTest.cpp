// Templates, scenes and catalogues nested far deeper than any authored file,
// or holding numbers no double can hold, are validation errors, never a crash.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/scene/AssetCatalogue.h"
#include "engine/scene/AssetValidation.h"
#include "tests/engine/scene/AssetFixture.h"

using TestSupport::AssetFixture;

namespace {

// {"name": "N", "children": [ ... ]} nested `levels` deep.
std::string NestedChildren(int levels) {
    // Builds the text with loops, so making 17000 levels needs no recursion here. With 2 levels
    // the result is N holding N holding Leaf, three objects in all. Each level opens an object and
    // a list, so the JSON itself nests 2 * levels + 1 deep.
    std::string text;
    for (int i = 0; i < levels; ++i) text += R"({"name": "N", "children": [)";
    text += R"({"name": "Leaf"})";
    for (int i = 0; i < levels; ++i) text += "]}";
    return text;
}

bool AnyContains(const std::vector<std::string>& lines, const std::string& part) {
    for (const auto& line : lines)
        if (line.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST_F(AssetFixture, ObjectTreesDeeperThanTheLimitAreRefusedWhole) {
    Open();
    struct Case {
        // Levels counts the wrappers above the leaf: 100 gives 101 nested objects, under the limit
        // of 128, while 200 and 17000 go past it.
        int levels;
        bool builds;
    } cases[] = {{100, true}, {200, false}, {17000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levels);
        // Counted before the build, so a refused tree can be shown to leave no half-built root in
        // the scene.
        const size_t rootsBefore = scene->RootCount();
        auto t = Template(NestedChildren(c.levels), "deep.json");
        Engine::LogCapture capture;
        Engine::GameObject* root = Engine::Instantiate(*t);
        EXPECT_EQ(root != nullptr, c.builds);
        if (root) {
            // A tree that was built has no errors to look at, so it is destroyed and the case ends
            // here.
            world.DestroyImmediate(root);
            continue;
        }
        EXPECT_EQ(scene->RootCount(), rootsBefore);
        auto errors = capture.Messages(Engine::LogLevel::Error);
        EXPECT_TRUE(AnyContains(errors, "deep.json: object '") && AnyContains(errors, "objects nest deeper than 128 levels"))
            << (errors.empty() ? "" : errors[0].substr(0, 500));
        // The path to an object 17000 levels down would take about 34000 characters (a name and a
        // slash per level), so this bound fails if a message spells it out.
        for (const auto& e : errors) EXPECT_LT(e.size(), 2000u);
    }
    Frames(1);
}

TEST_F(AssetFixture, DeeplyNestedFilesFailValidationWithAShortProblem) {
    // Every bracket is matched, so the text is well-formed and only its depth of 50000 can be the
    // complaint.
    const std::string deep = std::string(50000, '[') + std::string(50000, ']');
    Write("catalogue.json", R"({"assets": [
        {"id": "0123456789abcdef0123456789abcdef", "address": "Deep", "kind": "template", "path": "deep.json"},
        {"id": "1123456789abcdef0123456789abcdef", "address": "Tree", "kind": "template", "path": "tree.json"}]})");
    Write("deep.json", deep);
    Write("tree.json", NestedChildren(17000));
    Engine::AssetReport report = Engine::ValidateAssets(dir.Path());
    EXPECT_TRUE(AnyContains(report.problems, "deep.json")) << ::testing::PrintToString(report.problems).substr(0, 800);
    EXPECT_TRUE(AnyContains(report.problems, "JSON nested deeper than 256 levels"));
    EXPECT_TRUE(AnyContains(report.problems, "tree.json"));
    for (const auto& p : report.problems) EXPECT_LT(p.size(), 2000u);

    Engine::AssetCatalogue catalogue;
    // Here the depth sits in the catalogue's own text, not in a file it lists, so the catalogue's
    // parser has to stop by itself.
    EXPECT_FALSE(catalogue.LoadText("{\"assets\": " + deep + "}"));
    EXPECT_TRUE(AnyContains(catalogue.Problems(), "catalogue.json: JSON nested deeper than 256 levels"));
}

TEST_F(AssetFixture, NumbersBeyondADoubleAreMalformedJsonNotACrash) {
    Write("catalogue.json", R"({"assets": [
        {"id": "0123456789abcdef0123456789abcdef", "address": "Huge", "kind": "template", "path": "huge.json"}]})");
    // 2E444 is a valid number by JSON's grammar, but a double ends near 1.8e308.
    Write("huge.json", R"({"name": "R", "position": [0, 1, 2E444]})");
    Engine::AssetReport report = Engine::ValidateAssets(dir.Path());
    EXPECT_TRUE(AnyContains(report.problems, "malformed JSON: number overflow parsing '2E444'"))
        << ::testing::PrintToString(report.problems);

    Engine::AssetCatalogue catalogue;
    EXPECT_FALSE(catalogue.LoadText(R"({"assets": [1E999]})"));
    EXPECT_TRUE(AnyContains(catalogue.Problems(), "catalogue.json: malformed JSON: number overflow"));
}

TEST(AssetCatalogueText, ProblemsQuoteOnlyAnExcerptOfWhatTheFileSays) {
    // 1 << 20 is 1048576 characters. The text below uses the string four times: as an unknown key,
    // an id, a path and an unknown key of the entry.
    const std::string huge(1 << 20, 'k');
    const std::string text = "{\"" + huge + "\": 1, \"assets\": [{\"id\": \"" + huge + "\", \"address\": \"A\", "
                             "\"kind\": \"template\", \"path\": \"/" + huge + "\", \"" + huge + "\": 2}]}";
    Engine::AssetCatalogue catalogue;
    catalogue.LoadText(text);
    // Without a minimum count, an empty problem list would let the loop below pass without
    // checking anything.
    ASSERT_GE(catalogue.Problems().size(), 3u);
    for (const auto& p : catalogue.Problems()) EXPECT_LT(p.size(), 1000u) << p.substr(0, 300);
}
