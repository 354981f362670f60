/*
 * Checks the messages that controller and clip loading give for bad input, since those texts are
 * what an author uses to find the mistake. Faulty JSON is fed to the loaders from memory or from a
 * temporary folder, and the resulting error is compared in full. A message is made of the source
 * name, the path of the field with zero-based indexes, and the reason. When a controller loads a
 * faulty clip, the clip's message is nested inside the controller's.
 */
#include <filesystem>

#include "tests/engine/anim/AnimTestSupport.h"
#include "tests/support/TempDir.h"

using namespace AnimTest;

namespace {

struct BrokenCase {
    const char* what;
    const char* json;
    const char* error;
};

// A fragment without braces that With() places inside an object. It declares one trigger, one int
// and one bool, so each condition mode can be paired with a type it cannot test.
const char* kParams = R"("parameters": [{"name": "go", "type": "trigger"}, {"name": "n", "type": "int"},
                                       {"name": "on", "type": "bool"}])";

// Wraps the states and transitions in a single layer, which is why the expected messages speak of
// layers[0].
std::string With(const std::string& states, const std::string& transitions, const std::string& extra = "") {
    return std::string("{") + kParams + extra + R"(, "layers": [{"states": )" + states +
           R"(, "transitions": )" + transitions + "}]}";
}

}  // namespace

TEST(AnimatorControllerLoad, BrokenControllersNameTheFileAndField) {
    // The two states are valid, so a case that uses them fails because of its transition.
    const std::string ab = R"([{"name": "a"}, {"name": "b"}])";
    // Field paths count from 0, and a duplicate is blamed on the later entry: two states named a
    // are reported at states[1].
    const BrokenCase cases[] = {
        {"unknown target state", nullptr, "broken.json: layers[0].transitions[0].to: unknown state 'mnu'"},
        {"unknown source state", nullptr, "broken.json: layers[0].transitions[0].from: unknown state 'x'"},
        {"unknown parameter", nullptr,
         "broken.json: layers[0].transitions[0].conditions[0].parameter: unknown parameter 'OnNxt'"},
        {"Greater on a trigger", nullptr,
         "broken.json: layers[0].transitions[0].conditions[0].mode: 'Greater' cannot test trigger parameter 'go'"},
        {"If on an int", nullptr,
         "broken.json: layers[0].transitions[0].conditions[0].mode: 'If' cannot test int parameter 'n'"},
        {"Equals on a bool", nullptr,
         "broken.json: layers[0].transitions[0].conditions[0].mode: 'Equals' cannot test bool parameter 'on'"},
        {"unknown mode", nullptr,
         "broken.json: layers[0].transitions[0].conditions[0].mode: unknown condition mode 'Bigger' "
         "(If, IfNot, Greater, Less, Equals, NotEqual)"},
        {"comparison without threshold", nullptr,
         "broken.json: layers[0].transitions[0].conditions[0].threshold: missing"},
        {"no condition, no exit time", nullptr,
         "broken.json: layers[0].transitions[0]: a transition needs a condition or an exit time"},
        {"misspelt field", nullptr, "broken.json: layers[0].transitions[0].exitTme: unknown field"},
        {"unknown default", nullptr, "broken.json: layers[0].default: unknown state 'idle'"},
        {"duplicate state", nullptr, "broken.json: layers[0].states[1].name: duplicate state 'a'"},
        {"bad parameter type", nullptr,
         "broken.json: parameters[0].type: unknown parameter type 'number' (float, int, bool, trigger)"},
        {"no layers", nullptr, "broken.json: layers: missing"},
        {"unknown bone", nullptr, "broken.json: avatar.Tail: unknown humanoid bone"},
    };
    // Entry i belongs to cases[i], so both lists must be edited together and kept in the same
    // order. The exitTme text also lacks a condition and an exit time, yet the unknown field is
    // the error expected, so the check for misspelt names has to come before the check for a
    // usable transition.
    const std::string json[] = {
        With(ab, R"([{"from": "a", "to": "mnu", "conditions": [{"parameter": "go", "mode": "If"}]}])"),
        With(ab, R"([{"from": "x", "to": "a", "conditions": [{"parameter": "go", "mode": "If"}]}])"),
        With(ab, R"([{"from": "a", "to": "b", "conditions": [{"parameter": "OnNxt", "mode": "If"}]}])"),
        With(ab, R"([{"from": "a", "to": "b", "conditions": [{"parameter": "go", "mode": "Greater", "threshold": 0}]}])"),
        With(ab, R"([{"from": "a", "to": "b", "conditions": [{"parameter": "n", "mode": "If"}]}])"),
        With(ab, R"([{"from": "a", "to": "b", "conditions": [{"parameter": "on", "mode": "Equals", "threshold": 1}]}])"),
        With(ab, R"([{"from": "a", "to": "b", "conditions": [{"parameter": "n", "mode": "Bigger", "threshold": 1}]}])"),
        With(ab, R"([{"from": "a", "to": "b", "conditions": [{"parameter": "n", "mode": "Greater"}]}])"),
        With(ab, R"([{"from": "a", "to": "b"}])"),
        With(ab, R"([{"from": "a", "to": "b", "exitTme": 1}])"),
        R"({"layers": [{"default": "idle", "states": [{"name": "a"}]}]})",
        With(R"([{"name": "a"}, {"name": "a"}])", "[]"),
        R"({"parameters": [{"name": "x", "type": "number"}], "layers": [{"states": [{"name": "a"}]}]})",
        R"({"name": "empty"})",
        R"({"avatar": {"Tail": "a/b"}, "layers": [{"states": [{"name": "a"}]}]})",
    };
    // Catches an entry added to one list and not the other. It cannot notice two entries that have
    // swapped places.
    static_assert(std::size(cases) == std::size(json));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        // ControllerError parses under the name broken.json, which explains the prefix of the
        // messages. The full text is compared, so rewording a loader message means updating the
        // table.
        EXPECT_EQ(ControllerError(json[i]), cases[i].error);
    }
}

TEST(AnimatorControllerLoad, FileErrorsAndBrokenClipsReachTheCaller) {
    TestSupport::TempDir dir;
    // A missing file is reported through the result's error text, which starts with the path as it
    // was passed in.
    auto missing = Engine::LoadAnimatorController(dir / "none.json");
    EXPECT_FALSE(missing.Ok());
    EXPECT_EQ(missing.error, dir / "none.json" + ": cannot open the file");

    // A syntax error also comes back as a message. The JSON parser's exception must not escape the
    // loader.
    WriteFile(dir / "bad.json", "{ not json");
    EXPECT_EQ(Engine::LoadAnimatorController(dir / "bad.json").error, dir / "bad.json" + ": not valid JSON");

    // A clip's own error is reported inside the controller's field.
    std::filesystem::create_directories(dir.Path() / "clips");
    // The second key's time, 0.2, is earlier than the first one's, 0.5, so the fault is reported
    // at keys[1].
    WriteFile(dir / "clips/sit.json",
              R"({"curves": [{"path": "Hips", "property": "localRotation", "keys": [[0.5, [0, 0, 0]], [0.2, [1, 0, 0]]]}]})");
    // The clip path is resolved from the folder of hero.json, not from the working directory.
    WriteFile(dir / "hero.json", R"({"layers": [{"states": [{"name": "sit", "clip": "clips/sit.json"}]}]})");
    auto broken = Engine::LoadAnimatorController(dir / "hero.json");
    EXPECT_FALSE(broken.Ok());
    // Reads from the outside in: controller file, field that names the clip, clip file, then the
    // clip's own field. The clip's path is compared in normalized form, because that is how the
    // loader prints it.
    EXPECT_EQ(broken.error, dir / "hero.json" + ": layers[0].states[0].clip: " +
                                (dir.Path() / "clips/sit.json").lexically_normal().string() +
                                ": curves[0].keys[1]: keys must be in ascending time");
}

TEST(AnimationClipLoad, BrokenClipsNameTheField) {
    struct Case {
        const char* json;
        const char* error;
    };
    // A curve without a component is taken to drive Transform, so alpha alone is refused, while
    // localScale is refused when another component is named. Panel is not reported as unknown,
    // because loading does not check that a binder exists; that comes up when an animator uses the
    // clip. The number 1 is not accepted as true for loop.
    const Case cases[] = {
        {R"({"curves": [{"property": "localScale", "keys": [[0, [1, 1]]]}]})",
         "clip.json: curves[0].keys[0]: expected [x, y, z]"},
        {R"({"curves": [{"property": "alpha", "keys": [[0, 1]]}]})",
         "clip.json: curves[0].property: 'alpha' is not a Transform property (localPosition, localRotation, "
         "localScale); name a component for other properties"},
        {R"({"curves": [{"component": "Panel", "property": "alpha", "keys": []}]})",
         "clip.json: curves[0].keys: expected a non-empty array"},
        {R"({"curves": [{"component": "Panel", "property": "alpha", "keys": [[-1, 0]]}]})",
         "clip.json: curves[0].keys[0]: time must be 0 or more"},
        {R"({"curves": [{"component": "Panel", "property": "localScale", "keys": [[0, [1, 1, 1]]]}]})",
         "clip.json: curves[0].component: 'localScale' belongs to Transform, not 'Panel'"},
        {R"({"loop": 1, "curves": []})", "clip.json: loop: expected true or false, found number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // Declared inside the loop so that one case's message cannot be mistaken for the next
        // one's.
        std::string error;
        EXPECT_FALSE(Engine::AnimationClip::FromJson(nlohmann::json::parse(c.json), "clip.json", error));
        EXPECT_EQ(error, c.error);
    }
}
