/*
 * Feeds JSON values to one component whose fields carry range rules, and checks what lands and
 * what is refused. The same registration serves two routes. Build wraps the fields in a one-object
 * template and instantiates it, where one refused value fails the whole build and leaves no root
 * in the scene. ReadRecord fills a plain object instead, collecting an error for each refused
 * field while the good ones still land.
 */
#include <gtest/gtest.h>

#include "tests/engine/scene/AssetFixture.h"

using Engine::Vector3;

namespace {

// Every way a declaration bounds its values, on one component.
struct Ranged : Engine::Component {
    std::string TypeName() const override { return "Test.Ranged"; }
    float positive = 1.0f;
    int count = 0;
    double ratio = 0.5;
    float angle = 90.0f;
    float above = 2.0f;
    // The two vectors are ruled differently: size may have no zero component, so [1, 0, 1] is
    // refused, while direction needs only one that is not zero, so [0, 0, -1] passes.
    Vector3 size{1.0f};
    Vector3 direction{0.0f, 1.0f, 0.0f};
    std::vector<float> weights;
    std::map<std::string, float> named;
    float low = 0.0f, high = 1.0f;
    float unbounded = 0.0f;
    // Set only through its setter, which counts its calls.
    float Speed() const { return m_speed; }
    void SetSpeed(float speed) {
        m_speed = speed;
        ++speedSets;
    }
    // The initial 3.0 of m_speed does not pass through the setter, so this stays 0 until a value
    // is really applied.
    int speedSets = 0;

private:
    float m_speed = 3.0f;
};

// A rule on a list or map applies to its elements, and the error names the one at fault, as in
// weights[1] or named.b. Between includes its ends, so a ratio of 1 passes, while the angle
// excludes both, so 180 fails. The final check compares two fields and reports under high; equal
// values pass.
RAGFLIP_COMPONENT(Ranged, "Test.Ranged")
    .Field("positive", &Ranged::positive).Positive()
    .Field("count", &Ranged::count).NonNegative()
    .Field("ratio", &Ranged::ratio).Between(0.0, 1.0)
    .Field("angle", &Ranged::angle).InRange({.min = 0.0, .max = 180.0, .minExclusive = true, .maxExclusive = true})
    .Field("above", &Ranged::above).Above(1.0)
    .Field("size", &Ranged::size).NonZero()
    .Field("direction", &Ranged::direction).NonZeroVector()
    .Field("weights", &Ranged::weights).AtLeast(-1.0)
    .Field("named", &Ranged::named).NonNegative()
    .Field("low", &Ranged::low)
    .Field("high", &Ranged::high)
    .Field("unbounded", &Ranged::unbounded)
    .Property("speed", &Ranged::Speed, &Ranged::SetSpeed).Positive()
    .Check("high", "must not be below low", [](const Ranged& r) { return r.high >= r.low; });

struct FieldRange : TestSupport::AssetFixture {
    // The argument is pasted in as the value of "fields", so it must be a complete JSON object.
    // The name r.json is what error messages start with.
    Engine::InstantiateResult Build(const std::string& fields) {
        auto t = Template(R"({"name": "R", "components": [{"type": "Test.Ranged", "fields": )" + fields + "}]}", "r.json");
        return Engine::TryInstantiate(*t);
    }
};

}  // namespace

TEST_F(FieldRange, ValuesInsideTheirRangesLandAndPropertiesGoThroughTheSetter) {
    auto result = Build(R"({"positive": 0.001, "count": 0, "ratio": 1, "angle": 179.9, "above": 1.0001,
                            "size": [-2, 0.5, 3], "direction": [0, 0, -1], "weights": [-1, 0, 5],
                            "named": {"a": 0, "b": 2.5}, "low": 2, "high": 2, "unbounded": -1e30, "speed": 7})");
    ASSERT_TRUE(result) << result.errors.front();
    auto* r = result.Root()->GetComponent<Ranged>();
    EXPECT_FLOAT_EQ(r->positive, 0.001f);
    EXPECT_DOUBLE_EQ(r->ratio, 1.0);
    EXPECT_EQ(r->size, Vector3(-2, 0.5f, 3));
    EXPECT_EQ(r->weights, (std::vector<float>{-1, 0, 5}));
    EXPECT_FLOAT_EQ(r->named.at("b"), 2.5f);
    EXPECT_FLOAT_EQ(r->unbounded, -1e30f);
    EXPECT_FLOAT_EQ(r->Speed(), 7.0f);
    EXPECT_EQ(r->speedSets, 1);
}

TEST_F(FieldRange, ValuesOutsideTheirRangesFailNamingFieldRuleAndValue) {
    struct Case {
        const char* fields;
        const char* message;  // after "r.json: object 'R', component 'Test.Ranged', "
    };
    // Each case yields exactly one error. A float ends near 3.4e38, so 1e39 does not fit. The last
    // case holds a zero as well as 1e300, yet only the size of the number is reported, not the
    // zero.
    const Case cases[] = {
        {R"({"positive": 0})", "field 'positive': must be > 0, got 0"},
        {R"({"positive": -0.5})", "field 'positive': must be > 0, got -0.5"},
        {R"({"count": -1})", "field 'count': must be >= 0, got -1"},
        {R"({"ratio": 1.01})", "field 'ratio': must be within [0, 1], got 1.01"},
        {R"({"angle": 180})", "field 'angle': must be within (0, 180), got 180"},
        {R"({"angle": 0})", "field 'angle': must be within (0, 180), got 0"},
        {R"({"above": 1})", "field 'above': must be > 1, got 1"},
        {R"({"size": [1, 0, 1]})", "field 'size': must not be 0, got 0"},
        {R"({"direction": [0, 0, 0]})", "field 'direction': must not be a zero vector"},
        {R"({"weights": [0, -2]})", "field 'weights[1]': must be >= -1, got -2"},
        {R"({"named": {"a": 1, "b": -1}})", "field 'named.b': must be >= 0, got -1"},
        {R"({"low": 3, "high": 2})", "field 'high': must not be below low"},
        {R"({"speed": 0})", "field 'speed': must be > 0, got 0"},
        // Finite as a double, not as the float the field holds.
        {R"({"unbounded": 1e39})", "field 'unbounded': 1e+39 is too large for this field"},
        {R"({"size": [0, 1e300, 1]})", "field 'size': 1e+300 is too large for this field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        auto result = Build(c.fields);
        EXPECT_FALSE(result);
        // The count is checked after each case, so a root left behind by a refused build would
        // show at once.
        EXPECT_EQ(scene->RootCount(), 0u);
        ASSERT_EQ(result.errors.size(), 1u);
        EXPECT_EQ(result.errors[0], std::string("r.json: object 'R', component 'Test.Ranged', ") + c.message);
    }
}

// Outside templates (configuration records) a refused value keeps the field's
// default, and a setter never sees it.
TEST(FieldRangeRecord, ARefusedValueLeavesTheFieldAsItWas) {
    Ranged r;
    std::vector<std::string> errors;
    Engine::ReadContext context;
    context.file = "c.json";
    // The context only points at the list, so the list has to outlive the read.
    context.errors = &errors;
    const auto* info = Engine::Records::Find(typeid(Ranged));
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(Engine::ReadRecord(&r, *info,
                                    nlohmann::json::parse(R"({"positive": -1, "size": [1, 0, 1], "weights": [-5],
                                                              "speed": -2, "ratio": 0.25})"),
                                    context));
    // One error each for positive, size, weights and speed: reading goes on after a failure.
    EXPECT_EQ(errors.size(), 4u);
    EXPECT_FLOAT_EQ(r.positive, 1.0f);
    EXPECT_EQ(r.size, Vector3(1.0f));
    // The only element, -5, is below -1, and the list keeps its empty default.
    EXPECT_TRUE(r.weights.empty());
    EXPECT_EQ(r.speedSets, 0);
    EXPECT_DOUBLE_EQ(r.ratio, 0.25);  // the good one still lands
}
