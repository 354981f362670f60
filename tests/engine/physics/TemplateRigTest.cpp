/*
 * Builds objects from JSON templates and checks both that the written values reach a running
 * simulation and that bad values are reported by the asset validator. The text in kRig serves
 * twice: the fixture test parses and instantiates it, steps the physics and then examines
 * positions, joints and camera, while the last test writes it to disk as an asset that must pass.
 * The validation tests fill a temporary folder with templates, a catalogue and an empty build
 * list, which have to be on disk before ValidateAssets is called on that folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/graphics/Camera.h"
#include "engine/graphics/Frustum.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/scene/AssetValidation.h"
#include "engine/scene/Template.h"
#include "tests/engine/physics/PhysicsFixture.h"
#include "tests/support/TempDir.h"

using Engine::GameObject;
using Engine::Vector3;

namespace {

// A body on a mesh floor, an arm hanging from it on a joint, a ball on a
// spring, a camera looking at the body and a light: everything from JSON.
constexpr const char* kRig = R"({"name": "Rig", "children": [
    {"name": "Floor", "components": [
        {"type": "MeshCollider", "fields": {
            "mesh": {"vertices": [[-10, 0, -10], [10, 0, -10], [10, 0, 10], [-10, 0, 10]],
                     "indices": [0, 3, 2, 0, 2, 1]},
            "material": {"dynamicFriction": 0.9, "bounciness": 0, "frictionCombine": "Maximum"}}}]},
    {"name": "Body", "id": "body", "position": [0, 4, 0], "components": [
        {"type": "Rigidbody", "fields": {"mass": 2, "angularDrag": 0.2, "constraints": ["FreezeRotationY"],
                                         "collisionDetection": "ContinuousDynamic", "interpolation": "Interpolate",
                                         "neverSleep": true}},
        {"type": "CapsuleCollider", "fields": {"radius": 0.25, "height": 1, "direction": 1}},
        {"type": "MeshFilter", "fields": {"mesh": "Capsule"}},
        {"type": "MeshRenderer", "fields": {"material": {"color": "#3080ff"}}}]},
    {"name": "Arm", "position": [0.6, 4, 0], "components": [
        {"type": "Rigidbody", "fields": {"mass": 0.5}},
        {"type": "BoxCollider", "fields": {"size": [0.6, 0.15, 0.15]}},
        {"type": "ConfigurableJoint", "fields": {
            "connectedBody": {"object": "body"}, "anchor": [-0.3, 0, 0],
            "xMotion": "Locked", "yMotion": "Locked", "zMotion": "Locked",
            "angularXMotion": "Limited", "lowAngularXLimit": {"limit": -40}, "highAngularXLimit": {"limit": 40},
            "angularXDrive": {"positionSpring": 30, "positionDamper": 3}, "targetRotation": [10, 0, 0]}}]},
    {"name": "Hook", "id": "hook", "position": [3, 3, 0], "components": [
        {"type": "Rigidbody", "fields": {"isKinematic": true}}]},
    {"name": "Ball", "position": [3, 2, 0], "components": [
        {"type": "Rigidbody", "fields": {"mass": 0.3, "drag": 0.5}},
        {"type": "SphereCollider", "fields": {"radius": 0.2, "material": {"bounciness": 0.5}}},
        {"type": "SpringJoint", "fields": {"connectedBody": {"path": "Hook"}, "spring": 200, "damper": 5,
                                          "maxDistance": 1}}]},
    {"name": "Eye", "position": [0, 2, -10], "components": [
        {"type": "Camera", "fields": {"fieldOfView": 45, "nearClipPlane": 0.1, "farClipPlane": 50}}]},
    {"name": "Sun", "rotation": [50, 30, 0], "components": [{"type": "Light", "fields": {"intensity": 1.1}}]}
  ]})";

// Adds nothing to the physics fixture; a type of its own gives the test below its own suite name.
struct TemplateRig : TestSupport::PhysicsFixture {};

// The validator also checks the scenes' build list; these folders have no scenes.
void WriteEmptyBuildList(const TestSupport::TempDir& dir) {
    // The folder has to exist first: an ofstream does not create directories, it would just fail
    // to open and write nothing, without an exception.
    std::filesystem::create_directories(dir.Path() / "scenes");
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete when the validator reads it.
    std::ofstream(dir.Path() / "scenes" / "build.json") << R"({"scenes": []})";
}

}  // namespace

// Runs in three stages that depend on each other: the fields are compared right after loading,
// then the simulation is stepped until the body has landed, and only then are the joints, the
// spring and the camera measured. The objects are found by name under the root, so the names in
// kRig and the strings here must be changed together.
TEST_F(TemplateRig, LoadsFallsOntoTheFloorWithTheJointsHoldingAndIsSeenByItsCamera) {
    Engine::TemplateAsset asset;
    asset.root = nlohmann::json::parse(kRig);
    asset.SetIdentity("", "rig.json", "template", "rig.json");
    Engine::InstantiateResult result = Engine::TryInstantiate(asset);
    // A fatal check, since everything after it works on the root. The error text is picked only
    // when the list has an entry, because front() on an empty vector is undefined.
    ASSERT_TRUE(result) << (result.errors.empty() ? "" : result.errors.front());
    GameObject* rig = result.Root();
    GameObject* body = rig->FindChild("Body");
    GameObject* arm = rig->FindChild("Arm");
    GameObject* ball = rig->FindChild("Ball");
    auto* joint = arm->GetComponent<Engine::ConfigurableJoint>();
    ASSERT_NE(joint, nullptr);
    // The arm names its body by id in the JSON. Comparing pointers shows that the reference led to
    // the Rigidbody of this very instance, not merely to some body with equal values.
    EXPECT_EQ(joint->ConnectedBody(), body->GetComponent<Engine::Rigidbody>());
    EXPECT_EQ(joint->AngularXMotion(), Engine::ConfigurableJointMotion::Limited);
    EXPECT_FLOAT_EQ(joint->HighAngularXLimit().limit, 40.0f);
    EXPECT_FLOAT_EQ(joint->AngularXDrive().positionSpring, 30.0f);
    EXPECT_FLOAT_EQ(body->GetComponent<Engine::Rigidbody>()->Mass(), 2.0f);
    // The constraints come from a JSON list of names and are held as combined flags, so one flag
    // is tested instead of comparing the whole value.
    EXPECT_TRUE(Engine::HasFlag(body->GetComponent<Engine::Rigidbody>()->Constraints(),
                                Engine::RigidbodyConstraints::FreezeRotationY));
    EXPECT_EQ(body->GetComponent<Engine::Rigidbody>()->CollisionDetection(),
              Engine::CollisionDetectionMode::ContinuousDynamic);
    EXPECT_EQ(body->GetComponent<Engine::Rigidbody>()->Interpolation(), Engine::RigidbodyInterpolation::Interpolate);
    EXPECT_TRUE(body->GetComponent<Engine::Rigidbody>()->NeverSleep());
    EXPECT_EQ(rig->FindChild("Floor")->GetComponent<Engine::MeshCollider>()->Material().frictionCombine,
              Engine::PhysicMaterialCombine::Maximum);

    // 150 steps in three seconds means 0.02 s a step. The capsule's lower end starts at 4 - 0.5 =
    // 3.5 m, and a free fall from there takes about sqrt(2 * 3.5 / 9.81) = 0.84 s, which leaves
    // some two seconds for it to settle.
    Steps(150);  // three seconds

    // The capsule came down from 4 m and rests on the floor (upright or tipped over by the arm).
    const Vector3 rest = body->GetTransform()->Position();
    // The bounds cover both ways of resting: standing, the centre is half the height up, 0.5 m;
    // lying, it is one radius up, 0.25 m. Below 0.2 m the capsule would be sinking into the floor,
    // above 0.6 m it would still be in the air. New capsule sizes in kRig need new bounds here.
    EXPECT_GT(rest.y, 0.2f);
    EXPECT_LT(rest.y, 0.6f);
    Steps(50);
    // One more second of simulation must not let the body creep down through the mesh floor.
    EXPECT_GT(body->GetTransform()->Position().y, 0.2f);
    // The arm's anchor stays on the body's side (0.3 m out of the axis), wherever it swung.
    const Vector3 onArm = arm->GetTransform()->TransformPoint(Vector3(-0.3f, 0, 0));
    // The 0.3 follows from the starting poses: the arm's centre is at x = 0.6 and its anchor at
    // -0.3 from there, so the joint sits at world x = 0.3, and the body's own axis is at x = 0.
    // Moving either object or the anchor in kRig changes this number.
    const Vector3 onBody = body->GetTransform()->TransformPoint(Vector3(0.3f, 0, 0));
    // Both points are in world space, so their distance is the joint's drift, however the pair has
    // turned. With all three linear motions locked it may be 5 cm at most.
    EXPECT_LT(glm::length(onArm - onBody), 0.05f);
    // The ball hangs on its spring: past its free metre by its weight over the stiffness.
    auto* spring = ball->GetComponent<Engine::SpringJoint>();
    // This joint names its body by path, where the arm's joint uses an id, so both forms of
    // reference are covered.
    EXPECT_EQ(spring->ConnectedBody(), rig->FindChild("Hook")->GetComponent<Engine::Rigidbody>());
    // At rest the spring's pull equals the weight: 0.3 kg * 9.81 / 200 = 0.0147 m beyond the free
    // length of 1 m, so about 1.0147 m. The tolerance of 0.01 is smaller than that stretch, so a
    // ball held rigidly at exactly 1 m would fail.
    EXPECT_NEAR(spring->CurrentDistance(), 1.0f + 0.3f * 9.81f / 200.0f, 0.01f);
    // The ball starts straight below the hook, both at x = 3, so it may bob up and down but has
    // nothing to swing it sideways.
    EXPECT_NEAR(ball->GetTransform()->Position().x, 3.0f, 0.01f);
    // The camera sees the body's mesh where it came to rest, lit by the light.
    auto* camera = rig->FindChild("Eye")->GetComponent<Engine::Camera>();
    auto* renderer = body->GetComponent<Engine::MeshRenderer>();
    // Fatal, because the bounds are read through this pointer below.
    ASSERT_NE(renderer->GetMesh(), nullptr);
    // Projection times view takes world space to clip space, so the frustum is in world space. The
    // mesh bounds are in the mesh's own space, which is why Sees is also given the body's matrix.
    const Engine::Frustum frustum(camera->ProjectionMatrix(9.0f / 16.0f) * camera->ViewMatrix());
    EXPECT_TRUE(frustum.Sees(renderer->GetMesh()->GetBounds(), body->GetTransform()->LocalToWorldMatrix()));
    // The position is the copy taken before the last 50 steps. The camera stands level at a height
    // of 2 m and the body rests under 0.6 m, so the point must fall in the lower half of the
    // picture.
    const Vector3 onScreen = camera->WorldToViewportPoint(rest, 9.0f / 16.0f);
    EXPECT_GT(onScreen.y, 0.0f);
    EXPECT_LT(onScreen.y, 0.5f);  // below the camera's height
    EXPECT_EQ(Engine::Light::Main(), rig->FindChild("Sun")->GetComponent<Engine::Light>());
}

// Each broken template in an assets folder is one problem of the validator,
// naming the file, the object, the component and the field.
TEST(TemplateValidation, ImpossibleValuesAreReportedWithTheirField) {
    struct Case {
        const char* component;  // one component of a single object "O"
        const char* expected;   // after "<file>: object 'O', component '<type>', "
    };
    // Several rows break a rule between two fields, each of which would be fine alone, such as a
    // low limit of 30 with a high one of 10. The rows with 1e39 and 1e300 are valid JSON numbers
    // and fit a double, but exceed the largest float, about 3.4e38.
    const Case cases[] = {
        {R"({"type": "Rigidbody", "fields": {"mass": 0}})", "field 'mass': must be > 0, got 0"},
        {R"({"type": "Rigidbody", "fields": {"mass": -2}})", "field 'mass': must be > 0, got -2"},
        {R"({"type": "Rigidbody", "fields": {"mass": 1e39}})", "field 'mass': 1e+39 is too large for this field"},
        {R"({"type": "Rigidbody", "fields": {"solverIterations": 0}})", "field 'solverIterations': must be >= 1, got 0"},
        {R"({"type": "BoxCollider", "fields": {"size": [1, -1, 1]}})", "field 'size': must be >= 0, got -1"},
        {R"({"type": "SphereCollider", "fields": {"radius": 0}})", "field 'radius': must be > 0, got 0"},
        {R"({"type": "CapsuleCollider", "fields": {"direction": 3}})", "field 'direction': must be within [0, 2], got 3"},
        {R"({"type": "CapsuleCollider", "fields": {"material": {"bounciness": 1.5}}})",
         "field 'material.bounciness': must be within [0, 1], got 1.5"},
        {R"({"type": "MeshCollider", "fields": {"mesh": {"vertices": [[0, 0, 0], [1, 0, 0], [0, 0, 1]], "indices": [0, 1, 5]}}})",
         "field 'mesh.indices': must be three per triangle, each naming one of the vertices"},
        {R"({"type": "ConfigurableJoint", "fields": {"angularXDrive": {"positionSpring": -5}}})",
         "field 'angularXDrive.positionSpring': must be >= 0, got -5"},
        {R"({"type": "ConfigurableJoint", "fields": {"lowAngularXLimit": {"limit": 30}, "highAngularXLimit": {"limit": 10}}})",
         "field 'highAngularXLimit.limit': must not be below lowAngularXLimit.limit"},
        {R"({"type": "ConfigurableJoint", "fields": {"angularYLimit": {"limit": 200}}})",
         "field 'angularYLimit.limit': must be within [0, 180]"},
        {R"({"type": "ConfigurableJoint", "fields": {"axis": [0, 0, 0]}})", "field 'axis': must not be a zero vector"},
        {R"({"type": "SpringJoint", "fields": {"minDistance": 2, "maxDistance": 1}})",
         "field 'maxDistance': must not be less than minDistance"},
        {R"({"type": "SpringJoint", "fields": {"connectedBody": {"object": "nobody"}}})",
         "field 'connectedBody': dangling reference: no object with id 'nobody' in this template"},
        {R"({"type": "Camera", "fields": {"fieldOfView": 180}})", "field 'fieldOfView': must be within (0, 180), got 180"},
        {R"({"type": "Camera", "fields": {"nearClipPlane": 5, "farClipPlane": 2}})",
         "field 'farClipPlane': must be greater than nearClipPlane"},
        {R"({"type": "Camera", "fields": {"targetTexture": {"width": 512, "depthBits": 8}}})",
         "field 'targetTexture.depthBits': must be 0, 16 or 24"},
        {R"({"type": "Light", "fields": {"shadowStrength": 2}})", "field 'shadowStrength': must be within [0, 1], got 2"},
        {R"({"type": "MeshRenderer", "fields": {"material": {"color": [1, -0.5, 0]}}})",
         "field 'material.color': must be >= 0, got -0.5"},
        {R"({"type": "MeshRenderer", "fields": {"materials": [{}, {"floats": {"_Glossiness": 1e300}}]}})",
         "field 'materials[1].floats._Glossiness': 1e+300 is too large for this field"},
        {R"({"type": "ParticleSystem", "fields": {"maxParticles": -1}})", "field 'maxParticles': must be >= 0, got -1"},
        {R"({"type": "ParticleSystem", "fields": {"bursts": [{"count": 3}, {"time": -1}]}})",
         "field 'bursts[1].time': must be >= 0, got -1"},
        {R"({"type": "RenderSettings", "fields": {"fogStartDistance": 30, "fogEndDistance": 10}})",
         "field 'fogEndDistance': must not be less than fogStartDistance"},
        {R"({"type": "VirtualCamera", "fields": {"orthographicSize": 0}})", "field 'orthographicSize': must be > 0, got 0"},
        {R"({"type": "AudioSource", "fields": {"volume": 1.5}})", "field 'volume': must be within [0, 1], got 1.5"},
    };
    TestSupport::TempDir dir;
    // Each call closes its temporary stream before returning, so the text is on disk when the next
    // step runs.
    auto write = [&](const std::string& name, const std::string& text) { std::ofstream(dir.Path() / name) << text; };
    // The array is spelled out so that the value is a JSON array from the start and entries can be
    // appended to it.
    nlohmann::json catalogue = {{"assets", nlohmann::json::array()}};
    std::vector<std::string> expected;
    int index = 0;
    for (const Case& c : cases) {
        const auto component = nlohmann::json::parse(c.component);
        // The name takes the index before it is raised and the id below takes it afterwards, so
        // bad0.json gets the id that ends in 1. The id is the number as 32 hexadecimal digits,
        // padded with zeros.
        const std::string file = "bad" + std::to_string(index++) + ".json";
        write(file, nlohmann::json{{"name", "O"}, {"components", {component}}}.dump());
        catalogue["assets"].push_back({{"id", fmt::format("{:032x}", index)}, {"address", file},
                                       {"kind", "template"}, {"path", file}});
        // For the first row this gives: bad0.json: object 'O', component 'Rigidbody', field
        // 'mass': must be > 0, got 0.
        expected.push_back(fmt::format("{}: object 'O', component '{}', {}", file,
                                       component["type"].get<std::string>(), c.expected));
    }
    // The object's own pose: no zero scale, no non-finite coordinate.
    write("scale.json", R"({"name": "O", "scale": [1, 0, 1]})");
    write("position.json", R"({"name": "O", "position": [0, 1e39, 0]})");
    // The numbering carries on from the loop: its 26 rows used the ids 1 to 26, so these two files
    // get 27 and 28, written in hexadecimal as 1b and 1c, and no id occurs twice.
    for (const char* file : {"scale.json", "position.json"})
        catalogue["assets"].push_back(
            {{"id", fmt::format("{:032x}", ++index)}, {"address", file}, {"kind", "template"}, {"path", file}});
    expected.push_back("scale.json: object 'O', field 'scale': must not be 0, got 0");
    expected.push_back("position.json: object 'O', field 'position': 1e+39 is too large for this field");
    write("catalogue.json", catalogue.dump());
    WriteEmptyBuildList(dir);

    const Engine::AssetReport report = Engine::ValidateAssets(dir.Path());
    // The problems are joined into one text and searched, so neither their order nor anything
    // around the expected words matters. The same text shows in a failure message what was really
    // reported.
    std::string all;
    for (const auto& p : report.problems) all += p + "\n";
    for (const std::string& e : expected) EXPECT_NE(all.find(e), std::string::npos) << "missing: " << e << "\ngot:\n" << all;
    // One problem per broken file: nothing else is reported.
    EXPECT_EQ(report.problems.size(), expected.size()) << all;
}

// The same fields at sound values pass, so the checks above are the values' fault.
TEST(TemplateValidation, SoundValuesOfTheSameFieldsPass) {
    TestSupport::TempDir dir;
    std::ofstream(dir.Path() / "rig.json") << kRig;
    WriteEmptyBuildList(dir);
    std::ofstream(dir.Path() / "catalogue.json") << R"({"assets": [{"id": "0123456789abcdef0123456789abcdef",
        "address": "Rig", "kind": "template", "path": "rig.json"}]})";
    const Engine::AssetReport report = Engine::ValidateAssets(dir.Path());
    // The streamed part is evaluated only when the check fails, and then the list has at least one
    // entry, so front() is never called on an empty list.
    EXPECT_TRUE(report.problems.empty()) << report.problems.front();
    // An empty list of problems would also result from looking at nothing; the count shows that
    // the one catalogue entry was examined.
    EXPECT_EQ(report.checked, 1);
}
