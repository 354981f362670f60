/*
 * Checks how remote texts become typed config fields, from the field parsers alone, through
 * SetJsonToConfig on a config object, to RemoteConfigValues reading a whole document and applying
 * it to configs as Assets loads them. The key of a remote value is tied to a member in
 * DeclareTunables, so a test that uses Tunables calls that first. Those declarations are shared by
 * the tests of one process, while each test makes its own config object. Refusals are tested as
 * closely as successes: a refused text has to leave the earlier value in place.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <locale>

#include "engine/core/Log.h"
#include "engine/scene/Assets.h"
#include "framework/analytics/RemoteConfig.h"
#include "framework/analytics/RemoteConfigValues.h"
#include "tests/support/TempDir.h"

using namespace Movra::Core::Analytics;

namespace {

// Element of the remote list. The defaulted comparison lets tests compare whole vectors, and the
// default weight shows when JSON leaves it out: {"id": "y"} reads as {"y", 1}.
struct Entry {
    std::string id;
    int weight = 1;
    bool operator==(const Entry&) const = default;
};
// nlohmann::json finds this by argument-dependent lookup, so it has to stay in the namespace of
// Entry.
void to_json(nlohmann::json& out, const Entry& e) { out = {{"id", e.id}, {"weight", e.weight}}; }
RAGFLIP_RECORD(Entry, "RemoteTest.Entry").Field("id", &Entry::id).Field("weight", &Entry::weight);

// Holds one remote field of its own, so that a test can reach an inherited member through the
// derived config.
struct BaseTunables : RemoteConfig {
    bool sendStart = true;
};

// The starting values are part of the tests: the listing test expects them as text, and reward and
// alsoReward start apart (10 and 0) so that one key changing both can be seen.
struct Tunables : BaseTunables {
    int32_t reward = 10;
    bool trampoline = false;
    float timeout = 1.5f;
    int32_t alsoReward = 0;
    std::vector<Entry> entries{{"a", 1}};
    std::string title = "plain";  // not remote
};

// The declarations are function statics, so they are made at the first call and later calls do
// nothing. That lets tests call this in whatever order they run.
void DeclareTunables() {
    // Nothing reads these two objects; constructing them is what counts, and the attribute keeps
    // the compiler from warning about them.
    [[maybe_unused]] static auto base = RemoteConfigDeclaration<BaseTunables>("RemoteTest.BaseTunables")
                           .Field("sendStart", &BaseTunables::sendStart, RemoteBoolField("send_start"));
    [[maybe_unused]] static auto tunables =
        RemoteConfigDeclaration<Tunables>("RemoteTest.Tunables")
            .Base<BaseTunables>()
            .Field("reward", &Tunables::reward, RemoteIntField("win_reward"))
            .Field("trampoline", &Tunables::trampoline, RemoteIntField("enable_trampoline"))
            .Field("timeout", &Tunables::timeout, RemoteFloatField("timeout"))
            .Field("alsoReward", &Tunables::alsoReward, RemoteIntField("win_reward"))
            .Field("entries", &Tunables::entries,
                   RemoteJSONField("entries").Validate<std::vector<Entry>>([](const std::vector<Entry>& list) {
                       // The check answers with a message, and a non-empty one refuses the value.
                       // The text "[]" parses well but gives an empty list, so it is refused here
                       // and not by the parser.
                       return list.empty() ? std::string("the list is empty") : std::string();
                   }))
            .Field("title", &Tunables::title);
}

// Switches the number formatting of C and C++ to a decimal comma while it lives.
struct CommaLocale {
    struct Numpunct : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
    };
    // std::locale::global returns the former locale, so this one initializer both switches and
    // saves. The new locale owns the facet and deletes it, hence no matching delete.
    std::locale previous = std::locale::global(std::locale(std::locale::classic(), new Numpunct));
    // A null name only asks for the current setting. The answer is copied because a later
    // setlocale call may overwrite the returned buffer, and members are initialised before the
    // constructor body changes the setting.
    std::string previousC = std::setlocale(LC_NUMERIC, nullptr);
    CommaLocale() {
        // Locale names differ between systems, so the first installed one is taken; setlocale
        // returns null and changes nothing for an unknown name. With none installed, just the C++
        // side uses the comma.
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"})
            if (std::setlocale(LC_NUMERIC, name)) break;
    }
    ~CommaLocale() {
        // This goes first because setting a named C++ locale also resets the whole C locale;
        // LC_NUMERIC is put back afterwards so that its saved value wins.
        std::locale::global(previous);
        std::setlocale(LC_NUMERIC, previousC.c_str());
    }
};

}  // namespace

TEST(RemoteFieldParsing, BooleanIntegerAndFloatTexts) {
    struct Case {
        const char* text;
        bool boolOk;
        bool boolValue;
        bool intOk;
        int32_t intValue;
        bool floatOk;
        float floatValue;
    };
    // A value column counts only where its ok column is true. Blanks around a text are accepted
    // but not inside it: " -42 " is an integer, "- 1" is not. The lowest int32 is written as a
    // subtraction because 2147483648 alone does not fit an int.
    const Case cases[] = {
        {"True", true, true, false, 0, false, 0},
        {" FALSE ", true, false, false, 0, false, 0},
        {"\ttrue\n", true, true, false, 0, false, 0},
        {"yes", false, false, false, 0, false, 0},
        {"1", false, false, true, 1, true, 1.0f},
        {"", false, false, false, 0, false, 0},
        {"   ", false, false, false, 0, false, 0},
        {" -42 ", false, false, true, -42, true, -42.0f},
        {"+7", false, false, true, 7, true, 7.0f},
        {"2147483647", false, false, true, 2147483647, true, 2147483647.0f},
        {"-2147483648", false, false, true, -2147483647 - 1, true, -2147483648.0f},
        {"2147483648", false, false, false, 0, true, 2147483648.0f},  // int32 overflow
        {"99999999999999999999", false, false, false, 0, true, 1e20f},
        {"12abc", false, false, false, 0, false, 0},
        {"1.5", false, false, false, 0, true, 1.5f},
        {" -0.25 ", false, false, false, 0, true, -0.25f},
        {"1e3", false, false, false, 0, true, 1000.0f},
        {"1,000.5", false, false, false, 0, true, 1000.5f},
        {".5", false, false, false, 0, true, 0.5f},
        {"1e39", false, false, false, 0, false, 0},  // beyond float
        {"NaN", false, false, false, 0, false, 0},
        {"inf", false, false, false, 0, false, 0},
        {"- 1", false, false, false, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("text '") + c.text + "'");
        bool b = false;
        EXPECT_EQ(RemoteBoolField::Parse(c.text, b), c.boolOk);
        if (c.boolOk) {
            EXPECT_EQ(b, c.boolValue);
        }
        // No row expects 123, so finding it after a failed parse shows that nothing was written.
        int32_t i = 123;
        EXPECT_EQ(RemoteIntField::Parse(c.text, i), c.intOk);
        EXPECT_EQ(i, c.intOk ? c.intValue : 123);  // a failure leaves the output alone
        float f = 0.0f;
        EXPECT_EQ(RemoteFloatField::Parse(c.text, f), c.floatOk);
        if (c.floatOk) {
            EXPECT_FLOAT_EQ(f, c.floatValue);
        }
    }
}

// A parser that followed the locale would stop at the dot and read "2.75" as 2. The static Parse
// and the TryParse of a field object are both tried, and the destructor of comma restores the
// locale even when an ASSERT leaves the test early.
TEST(RemoteFieldParsing, FloatWithDecimalPointIgnoresACommaLocale) {
    CommaLocale comma;
    float f = 0.0f;
    ASSERT_TRUE(RemoteFloatField::Parse("2.75", f));
    EXPECT_FLOAT_EQ(f, 2.75f);
    RemoteFloatField field("timeout");
    std::any value;
    ASSERT_TRUE(field.TryParse("0.5", value));
    EXPECT_FLOAT_EQ(std::any_cast<float>(value), 0.5f);
}

TEST(RemoteFieldParsing, JsonIntoTheFieldType) {
    RemoteJSONField field("entries");
    // The field has to know its target type before parsing; the std::any then holds exactly that
    // type, which the any_cast below relies on.
    field.SetObjectType<std::vector<Entry>>();
    EXPECT_EQ(field.ObjectType(), std::type_index(typeid(std::vector<Entry>)));
    std::any value;
    ASSERT_TRUE(field.TryParse(R"([{"id": "x", "weight": 3}, {"id": "y"}])", value));
    EXPECT_EQ(std::any_cast<const std::vector<Entry>&>(value), (std::vector<Entry>{{"x", 3}, {"y", 1}}));
    // In turn: nothing, blanks, cut-off JSON, an object in place of the list, a number as id, and
    // a weight too large for an int.
    for (const char* bad : {"", "  ", "[{\"id\": ", "{\"id\": \"x\"}", "[{\"id\": 5}]", "[{\"weight\": 1e12}]"}) {
        SCOPED_TRACE(bad);
        // An int is a type the field would not store, so a failed parse that wrote to the output
        // would make the any_cast below throw.
        std::any untouched = 7;
        EXPECT_FALSE(field.TryParse(bad, untouched));
        EXPECT_EQ(std::any_cast<int>(untouched), 7);
        EXPECT_FALSE(field.LastError().empty());
    }
}

TEST(RemoteConfig, SetJsonToConfigUpdatesEveryFieldOfTheKeyAndKeepsFailures) {
    DeclareTunables();
    Tunables config;
    EXPECT_TRUE(config.SetJsonToConfig("win_reward", " 25 "));
    EXPECT_EQ(config.reward, 25);
    EXPECT_EQ(config.alsoReward, 25);  // both fields under the key

    Engine::LogCapture log;
    EXPECT_FALSE(config.SetJsonToConfig("win_reward", "2147483648"));
    EXPECT_EQ(config.reward, 25);
    // Two members share the key and 2147483648 is one past the int32 maximum, so each of them
    // refuses it with a warning of its own.
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 2u);

    EXPECT_TRUE(config.SetJsonToConfig("send_start", " FALSE "));  // a field of the declared base
    EXPECT_FALSE(config.sendStart);

    // Booleans behind the integer parser: 0 is false, any other integer true.
    for (auto [text, expected] : {std::pair{"1", true}, {"0", false}, {"-3", true}, {"0", false}, {"17", true}}) {
        // The expected values alternate from a starting false, so each step has to flip the member
        // and a call that did nothing would be noticed.
        ASSERT_TRUE(config.SetJsonToConfig("enable_trampoline", text));
        EXPECT_EQ(config.trampoline, expected) << text;
    }
    // The key uses the integer parser although the member is a bool, so the word is refused and
    // the true left by "17" stays.
    EXPECT_FALSE(config.SetJsonToConfig("enable_trampoline", "true"));
    EXPECT_TRUE(config.trampoline);

    EXPECT_TRUE(config.SetJsonToConfig("timeout", "2.5"));
    EXPECT_FLOAT_EQ(config.timeout, 2.5f);
}

TEST(RemoteConfig, UnknownKeysEmptyJsonAndRefusedListsChangeNothing) {
    DeclareTunables();
    Tunables config;
    // The snapshot covers the marked fields as text. The title is not among them, which is why it
    // is compared separately.
    const std::string before = config.GetConfigJson();
    EXPECT_FALSE(config.SetJsonToConfig("no_such_key", "5"));
    EXPECT_FALSE(config.SetJsonToConfig("Win_Reward", "5"));  // keys compare exactly
    EXPECT_FALSE(config.SetJsonToConfig("title", "changed"));  // not a marked field
    EXPECT_FALSE(config.SetJsonToConfig("entries", ""));
    EXPECT_FALSE(config.SetJsonToConfig("entries", "[]"));  // refused by the field's check
    EXPECT_FALSE(config.SetJsonToConfig("entries", "[{\"id\": 1}]"));
    EXPECT_EQ(config.GetConfigJson(), before);
    EXPECT_EQ(config.title, "plain");

    // A good list under the same key is accepted, so the refusals above came from the texts and
    // not from the key.
    EXPECT_TRUE(config.SetJsonToConfig("entries", R"([{"id": "b", "weight": 2}])"));
    EXPECT_EQ(config.entries, (std::vector<Entry>{{"b", 2}}));
}

TEST(RemoteConfig, GetConfigJsonListsMarkedFieldsInOrder) {
    DeclareTunables();
    Tunables config;
    // 0.1 has no exact float form; the listing has to print the short "0.1" and not the digits of
    // the value widened to double.
    config.timeout = 0.1f;
    EXPECT_EQ(config.GetConfigJson(),
              "send_start - true \n"
              "win_reward - 10 \n"
              "enable_trampoline - false \n"
              "timeout - 0.1 \n"
              "win_reward - 0 \n"
              "entries - [{\"id\":\"a\",\"weight\":1}] \n");
}

struct RemoteValuesFixture : ::testing::Test {
    TestSupport::TempDir dir;
    void Write(const std::string& relative, const std::string& text) {
        auto path = dir.Path() / relative;
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a test reads it.
        std::ofstream(path) << text;
    }
};

TEST_F(RemoteValuesFixture, FileProblemsAreLoggedAndNothingIsLost) {
    Engine::LogCapture log;
    RemoteConfigValues values;
    EXPECT_FALSE(values.LoadFile(dir.Path() / "remote_config.json"));  // absent: quietly none
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u);

    // The value is missing on the second line of the text, which is the line the error has to
    // name.
    Write("remote_config.json", "{\"win_reward\": \"5\",\n \"timeout\": }");
    EXPECT_FALSE(values.LoadFile(dir.Path() / "remote_config.json"));
    EXPECT_TRUE(values.Values().empty());
    auto errors = log.Messages(Engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("remote_config.json: malformed JSON at line 2, column"), std::string::npos) << errors[0];

    log.Clear();
    // The number and the list are each skipped with one error, while the valid text beside them is
    // kept: one bad entry does not cost the rest.
    EXPECT_TRUE(values.LoadText(R"({"win_reward": 30, "send_start": "false", "list": ["x"]})"));
    EXPECT_EQ(values.Values(), (std::vector<std::pair<std::string, std::string>>{{"send_start", "false"}}));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "remote_config.json: the value of 'win_reward' is an integer, not text; skipped"));
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 2u);

    log.Clear();
    EXPECT_FALSE(values.LoadText("[\"win_reward\"]"));
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1u);
}

TEST_F(RemoteValuesFixture, AppliedToRemoteConfigsAsTheyAreLoaded) {
    DeclareTunables();
    Write("tunables.json", R"({"config": "RemoteTest.Tunables", "fields": {"reward": 50, "entries": [{"id": "z"}]}})");
    Write("catalogue.json", R"({"assets": [{"id": "0123456789abcdef0123456789abcdef", "address": "Tunables",
                                           "kind": "config", "path": "tunables.json"}]})");
    Engine::Assets assets(dir.Path(), nullptr);

    RemoteConfigValues values;
    ASSERT_TRUE(values.LoadText(R"({"win_reward": "75", "entries": "not json", "send_start": " FALSE "})"));
    // Values are applied while a config is being loaded, so this has to come before LoadNow.
    values.Install();
    std::string error;
    auto config = assets.LoadNow<Tunables>({Engine::AssetKey::By::Address, "Tunables"}, error);
    ASSERT_TRUE(config) << error;
    EXPECT_EQ(config->reward, 75);  // remote beats the file
    EXPECT_FALSE(config->sendStart);
    EXPECT_EQ(config->entries, (std::vector<Entry>{{"z", 1}}));  // malformed remote list: the file's stays
    auto report = values.LoadedConfigs();
    EXPECT_EQ(report["Tunables"]["win_reward"], 75);
    EXPECT_EQ(report["Tunables"]["send_start"], false);

    values.Uninstall();
    // A new Assets has loaded nothing yet, so this load takes place after Uninstall and shows the
    // 50 of the file.
    Engine::Assets fresh(dir.Path(), nullptr);
    auto plain = fresh.LoadNow<Tunables>({Engine::AssetKey::By::Address, "Tunables"}, error);
    ASSERT_TRUE(plain) << error;
    EXPECT_EQ(plain->reward, 50);
    // The test gives up its own reference first, since a config still in use would not be
    // unloaded.
    config.reset();
    assets.UnloadUnusedAssets();
    EXPECT_TRUE(values.LoadedConfigs().empty());  // remembered weakly
}
