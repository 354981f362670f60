/*
 * Checks the leaderboard: a window of consecutive places around the player, filled with random
 * bots, that climbs as points are won and is saved through the data model. The fixture shares one
 * in-memory store between models, so a new model stands for a later run of the game. Tests create
 * a provider from a config and a model, call Initialize, then add wins directly or through the
 * static WinPoints and CalculatePoints. Broken is the common check after a change, while
 * LogCapture shows whether a stored window or config was accepted. The last tests cover the
 * shipped asset, asset validation and binding in a container scope.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/di/Container.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/AssetValidation.h"
#include "engine/scene/Assets.h"
#include "framework/data/DataInstaller.h"
#include "game/meta/Leaderboard/LeaderBoardProvider.h"
#include "tests/support/TempDir.h"

using Engine::LogCapture;
using Engine::LogLevel;
using Game::UI::Widgets::Leaderboard::FlagInfo;
using Game::UI::Widgets::Leaderboard::LeaderBoardConfig;
using Game::UI::Widgets::Leaderboard::LeaderBoardProvider;
using Game::UI::Widgets::Leaderboard::Data::LeaderBoardData;
using Game::UI::Widgets::Leaderboard::Data::LeaderBoardInfo;

namespace {

constexpr const char* kBoardKey = "Game.UI.Widgets.Leaderboard.Data.LeaderBoardData";

// The default values are also what the provider falls back to when a config is broken, so an empty
// Shape serves as the expected result in those cases.
struct Shape {
    int32_t maxPlaces = 999, start = 997, rows = 5, minGap = 1, maxGap = 2;
};

std::shared_ptr<LeaderBoardConfig> MakeConfig(const Shape& shape = {}) {
    auto config = std::make_shared<LeaderBoardConfig>();
    config->maxPlaces = shape.maxPlaces;
    config->startPlayerPlace = shape.start;
    config->placesToShow = shape.rows;
    config->minBotIncreasePoints = shape.minGap;
    config->maxBotIncreasePoints = shape.maxGap;
    config->flagInfos = {{"US", "flags/us.png"}, {"DE", "flags/de"}, {"JP", "flags/jp"}};
    // Fewer names than the six bots of a seven-row window, so repeated names have to be
    // acceptable.
    config->botNames = {"Ada", "Bo", "Cy", "Di"};
    return config;
}

// The name records the place a bot starts from. It stays with the row when a win renumbers it,
// which lets a test follow Bot996 to place 997.
LeaderBoardInfo Bot(int32_t place, int32_t points) { return {place, "Bot" + std::to_string(place), "flags/de", points, false}; }
LeaderBoardInfo You(int32_t place, int32_t points) { return {place, "YOU", "flags/us.png", points, true}; }

// The window's invariant; empty when it holds.
std::string Broken(const LeaderBoardData& data, const LeaderBoardConfig& config) {
    const auto& rows = data.LeaderBoardInfos();
    // The first rule that fails is returned by name, so a failed comparison prints the reason.
    if (static_cast<int32_t>(rows.size()) != config.placesToShow) return "row count";
    int players = 0, playerIndex = -1;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].isPlayer) {
            ++players;
            playerIndex = static_cast<int>(i);
            if (rows[i].place != data.PlayerPlace()) return "player row place";
            if (rows[i].points != data.PlayerPoints()) return "player row points";
        }
        if (rows[i].place < 1 || rows[i].place > config.maxPlaces) return "place off the board";
        // Row 0 is the lowest place, so place numbers fall by one per row while scores rise; equal
        // neighbouring scores are allowed.
        if (i > 0 && rows[i].place != rows[i - 1].place - 1) return "places not consecutive";
        if (i > 0 && rows[i].points < rows[i - 1].points) return "scores not ascending";
    }
    if (players != 1) return "player rows";
    // Below the top the player never sits above the middle row.
    if (rows.back().place > 1 && playerIndex > (config.placesToShow - 1) / 2) return "player above the middle";
    return {};
}

struct BoardFixture : ::testing::Test {
    Engine::FrameLoop loop{std::make_unique<Engine::SimulatedClock>(60.0)};
    std::shared_ptr<Engine::Platform::SettingsStore> store = Engine::Platform::CreateMemorySettingsStore();
    Engine::DI::Container container{"App"};
    std::shared_ptr<LeaderBoardData> data;

    void SetUp() override {
        // A fixed seed makes the random draws repeat from run to run, so a failure can be
        // reproduced.
        Engine::Random::InitState(20261224);
        container.Installers().push_back(std::make_shared<Movra::Storage::DataInstaller>(store));
        container.Build(&loop);
        data = NewData();
    }

    // The models are injected from the same container and so work on the same store; what one
    // saves, the next can read.
    std::shared_ptr<LeaderBoardData> NewData() {
        auto made = std::make_shared<LeaderBoardData>();
        container.Inject(*made);
        return made;
    }

    // Stores a window as if an earlier run had left it.
    void Store(int32_t playerPlace, int32_t playerPoints, std::vector<LeaderBoardInfo> rows) {
        // Place and points are set first because the last call is the one that writes the record
        // out.
        auto earlier = NewData();
        earlier->Data().PlayerPlace = playerPlace;
        earlier->Data().PlayerPoints = playerPoints;
        earlier->UpdateLeaderBoardInfo(std::move(rows));
    }
};

}  // namespace

// Start 997 of 999 with five rows gives places 999 to 995 and the player at index 2.
TEST_F(BoardFixture, AFreshBoardPutsThePlayerInTheMiddleOfTheLowestPlaces) {
    auto config = MakeConfig();
    LeaderBoardProvider provider(config.get(), data);
    LogCapture capture;
    provider.Initialize();
    EXPECT_EQ(capture.Count(LogLevel::Error), 0u);

    const auto& rows = data->LeaderBoardInfos();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(data->PlayerPlace(), 997);
    EXPECT_EQ(data->PlayerPoints(), 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(rows[i].place, 999 - i);
    // The player has 0 points, so the bots below can have no more than that.
    EXPECT_EQ(rows[0].points, 0);
    EXPECT_EQ(rows[1].points, 0);
    EXPECT_EQ(rows[2], You(997, 0)) << "the player's flag is the default country's";
    // Above the player the scores build up by gaps of 1 to 2: index 3 has 1 or 2 points, index 4
    // between 2 and 4.
    EXPECT_GE(rows[3].points, 1);
    EXPECT_LE(rows[3].points, 2);
    EXPECT_GE(rows[4].points - rows[3].points, 1);
    EXPECT_LE(rows[4].points - rows[3].points, 2);
    const std::set<std::string> names(config->botNames.begin(), config->botNames.end());
    for (int i : {0, 1, 3, 4}) {
        EXPECT_FALSE(rows[i].isPlayer);
        EXPECT_TRUE(names.count(rows[i].username)) << rows[i].username;
    }

    // Stored under the model's full name, members in the record's order.
    const auto json = nlohmann::ordered_json::parse(store->GetString(kBoardKey));
    // ordered_json keeps members as written, whereas the plain json type would sort them and the
    // order could not be checked.
    std::vector<std::string> keys, rowKeys;
    for (const auto& [key, value] : json.items()) keys.push_back(key);
    for (const auto& [key, value] : json["LeaderBoardInfos"][0].items()) rowKeys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"PlayerPoints", "PlayerPlace", "LeaderBoardInfos"}));
    EXPECT_EQ(rowKeys, (std::vector<std::string>{"place", "username", "flagId", "points", "isPlayer"}));
    EXPECT_FALSE(store->HasPendingChanges()) << "every change is flushed";
}

TEST_F(BoardFixture, TwentyFiveCoinsOnAFreshBoardPassTwoBotsAsInTheBoardsExample) {
    auto config = MakeConfig();
    LeaderBoardProvider provider(config.get(), data);
    provider.Initialize();
    // A copy, because the win below replaces the rows.
    const auto fresh = data->LeaderBoardInfos();

    // A static field that CalculatePoints reads. It outlives the provider and the test, so it is
    // set right before the call.
    LeaderBoardProvider::WinPoints = 25;
    provider.CalculatePoints();
    const auto& rows = data->LeaderBoardInfos();
    ASSERT_EQ(rows.size(), 5u);
    // The two bots above held at most 2 and 4 points, so 25 passes both: 997 - 2 = 995.
    EXPECT_EQ(data->PlayerPlace(), 995);
    EXPECT_EQ(data->PlayerPoints(), 25);
    // The lowest row stays, the two above it go, the last one passed stays.
    EXPECT_EQ(rows[0].username, fresh[0].username);
    EXPECT_EQ(rows[0].points, 0);
    EXPECT_EQ(rows[1].username, fresh[4].username);
    EXPECT_EQ(rows[1].points, fresh[4].points);
    EXPECT_EQ(rows[2], You(995, 25));
    // New bots continue from the player's score: 25 plus a gap of 1 or 2.
    EXPECT_GE(rows[3].points, 26);
    EXPECT_LE(rows[3].points, 27);
    EXPECT_GE(rows[4].points - rows[3].points, 1);
    EXPECT_LE(rows[4].points - rows[3].points, 2);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(rows[i].place, 997 - i);
    EXPECT_EQ(Broken(*data, *config), "");
}

// A bot is passed when the player's new score is strictly higher. Below the top the window moves
// up with the player, dropping rows underneath and inventing bots above; once place 1 is in view
// the rows just change order.
TEST_F(BoardFixture, WinsMoveTheWindowByTheRowsPassed) {
    struct Case {
        const char* name;
        int32_t place, points;
        std::vector<LeaderBoardInfo> before;
        int32_t win;
        int32_t placeAfter;
        std::vector<LeaderBoardInfo> after;  // bots invented above are checked by score only
        // Rows added at the top of the window. In the case of one bot passed, 5 + 3 = 8 beats the
        // bot at 7 but not the one at 9: the player takes place 996, the row at 999 drops out and
        // one bot is invented for 994.
        int invented;
    } cases[] = {
        {"no coins: nothing changes", 997, 5,
         {Bot(999, 0), Bot(998, 1), You(997, 5), Bot(996, 7), Bot(995, 9)}, 0, 997,
         {Bot(999, 0), Bot(998, 1), You(997, 5), Bot(996, 7), Bot(995, 9)}, 0},
        {"an equal score does not overtake", 997, 5,
         {Bot(999, 0), Bot(998, 1), You(997, 5), Bot(996, 7), Bot(995, 9)}, 2, 997,
         {Bot(999, 0), Bot(998, 1), You(997, 7), Bot(996, 7), Bot(995, 9)}, 0},
        {"one passed below the top: the lowest row goes", 997, 5,
         {Bot(999, 0), Bot(998, 1), You(997, 5), Bot(996, 7), Bot(995, 9)}, 3, 996,
         {Bot(998, 1), Bot(996, 7), You(996, 8), Bot(995, 9)}, 1},
        {"from place 4 two passed: place 2, the lowest goes, one bot above", 4, 5,
         {Bot(6, 0), Bot(5, 1), You(4, 5), Bot(3, 7), Bot(2, 9)}, 5, 2,
         {Bot(5, 1), Bot(3, 7), Bot(2, 9), You(2, 10)}, 1},
        {"at the top the rows are renumbered by score", 3, 5,
         {Bot(5, 0), Bot(4, 1), You(3, 5), Bot(2, 7), Bot(1, 9)}, 3, 2,
         {Bot(5, 0), Bot(4, 1), Bot(2, 7), You(2, 8), Bot(1, 9)}, 0},
        {"from place 3 past both: place 1", 3, 5,
         {Bot(5, 0), Bot(4, 1), You(3, 5), Bot(2, 7), Bot(1, 9)}, 10, 1,
         {Bot(5, 0), Bot(4, 1), Bot(2, 7), Bot(1, 9), You(1, 15)}, 0},
        {"place 2 passing nobody stays at 2", 2, 5,
         {Bot(5, 0), Bot(4, 1), Bot(3, 2), You(2, 5), Bot(1, 10)}, 1, 2,
         {Bot(5, 0), Bot(4, 1), Bot(3, 2), You(2, 6), Bot(1, 10)}, 0},
        {"at place 1 wins only add points", 1, 10,
         {Bot(5, 0), Bot(4, 1), Bot(3, 2), Bot(2, 3), You(1, 10)}, 5, 1,
         {Bot(5, 0), Bot(4, 1), Bot(3, 2), Bot(2, 3), You(1, 15)}, 0},
    };
    auto config = MakeConfig();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The window goes through the store and a new model, so the provider meets it as saved
        // data, not as objects left in memory.
        Store(c.place, c.points, c.before);
        data = NewData();
        LeaderBoardProvider provider(config.get(), data);
        LogCapture capture;
        provider.Initialize();
        provider.AddPlayerPoints(c.win);
        // An error here would mean the stored rows were refused and rebuilt, and the comparisons
        // below would then look at a different window.
        EXPECT_EQ(capture.Count(LogLevel::Error), 0u) << ::testing::PrintToString(capture.Messages(LogLevel::Error));
        EXPECT_EQ(data->PlayerPlace(), c.placeAfter);
        EXPECT_EQ(data->PlayerPoints(), c.points + c.win);
        EXPECT_EQ(Broken(*data, *config), "");
        const auto& rows = data->LeaderBoardInfos();
        ASSERT_EQ(rows.size(), 5u);
        // The kept rows, in order, by name and score; places follow from the invariant.
        for (size_t i = 0; i < c.after.size(); ++i) {
            // Place is not compared: the listed rows carry their old numbers, as with Bot(996, 7),
            // which ends at 997 once it has been passed.
            EXPECT_EQ(rows[i].username, c.after[i].username) << i;
            EXPECT_EQ(rows[i].points, c.after[i].points) << i;
        }
        // Invented bots have random scores, so there is no exact row to compare; Broken has
        // already checked their order and places.
        for (size_t i = c.after.size(); i < rows.size(); ++i) EXPECT_FALSE(rows[i].isPlayer);
        EXPECT_EQ(static_cast<int>(rows.size() - c.after.size()), c.invented);
        EXPECT_FALSE(store->HasPendingChanges()) << "saved and flushed";
    }
}

TEST_F(BoardFixture, EveryBoardShapeKeepsItsWindowThroughWins) {
    struct Case {
        const char* name;
        // Values in order: lowest place, starting place, rows, smallest gap, largest gap.
        Shape shape;
    } cases[] = {
        {"one row: no bots", {999, 999, 1, 1, 2}},
        {"two rows", {999, 998, 2, 1, 2}},
        {"four rows", {999, 997, 4, 0, 3}},
        {"five rows starting at the bottom", {999, 999, 5, 1, 2}},
        {"five rows starting at the window's top", {999, 995, 5, 1, 2}},
        {"seven rows", {999, 996, 7, 1, 2}},
        {"seven rows on a board of seven", {7, 5, 7, 0, 1}},
        {"wide gaps", {50, 48, 5, 0, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the next case would load the window left by the one before, made for
        // another shape.
        store->DeleteAll();
        data = NewData();
        auto config = MakeConfig(c.shape);
        LeaderBoardProvider provider(config.get(), data);
        provider.Initialize();
        ASSERT_EQ(Broken(*data, *config), "");
        EXPECT_EQ(data->PlayerPlace(), c.shape.start);
        // The player starts in the middle unless fewer places lie below: start 999 of 999 has
        // none, so index 0; start 5 of 7 with seven rows gives min(3, 2) = 2.
        const int32_t middle = std::min((c.shape.rows - 1) / 2, c.shape.maxPlaces - c.shape.start);
        EXPECT_TRUE(data->LeaderBoardInfos()[static_cast<size_t>(middle)].isPlayer);
        int64_t total = 0;
        for (int win = 0; win < 300; ++win) {
            const int32_t before = data->PlayerPlace();
            const int32_t coins = Engine::Random::Range(0, 12);
            total += coins;
            provider.AddPlayerPoints(coins);
            // The assert stops at the first bad window and names the win, before later wins can
            // cover up its cause.
            ASSERT_EQ(Broken(*data, *config), "") << "after win " << win;
            ASSERT_LE(data->PlayerPlace(), before) << "the place never rises";
            // A window of one row holds just the player, so there is nobody to pass and the place
            // must stay.
            if (c.shape.rows == 1) {
                ASSERT_EQ(data->PlayerPlace(), c.shape.start) << "no bots: only points";
            }
        }
        EXPECT_EQ(data->PlayerPoints(), total);
        if (c.shape.rows > 1) {
            EXPECT_LT(data->PlayerPlace(), c.shape.start) << "bots were passed";
        }
    }
}

// With draws spread evenly from 0, 3000 wins average at least 1.5 points and bring about 4500,
// against gaps of at most 2 over the 996 places to climb, so the top is well within reach.
TEST_F(BoardFixture, ThreeThousandWinsKeepTheInvariantAllTheWayToTheTop) {
    auto config = MakeConfig();
    LeaderBoardProvider provider(config.get(), data);
    provider.Initialize();
    int64_t total = 0;
    bool reachedTop = false;
    for (int win = 0; win < 3000; ++win) {
        const int32_t before = data->PlayerPlace();
        const int32_t coins = Engine::Random::Range(0, 4);
        total += coins;
        LeaderBoardProvider::WinPoints = coins;
        provider.CalculatePoints();
        ASSERT_EQ(Broken(*data, *config), "") << "after win " << win;
        ASSERT_LE(data->PlayerPlace(), before);
        // A window of five holds at most four rows above the player, and a win can pass no bot
        // outside the window.
        ASSERT_GE(data->PlayerPlace(), before - 4) << "at most the rows above are passed";
        reachedTop = reachedTop || data->PlayerPlace() == 1;
    }
    EXPECT_EQ(data->PlayerPoints(), total);
    EXPECT_TRUE(reachedTop);

    // A later run reads the same board back and carries on without a rebuild.
    auto again = NewData();
    LeaderBoardProvider next(config.get(), again);
    LogCapture capture;
    next.Initialize();
    EXPECT_EQ(capture.Count(LogLevel::Error), 0u);
    // Same rows and place with no error logged: the stored window was accepted as it stood.
    EXPECT_EQ(again->LeaderBoardInfos(), data->LeaderBoardInfos());
    EXPECT_EQ(again->PlayerPlace(), data->PlayerPlace());
}

TEST_F(BoardFixture, ScoresSaturateAtTheLargestInteger) {
    // Gaps of up to 2'000'000'000 push the bots' scores to the limit too, not just the player's.
    auto config = MakeConfig({999, 997, 5, 1000, 2000000000});
    LeaderBoardProvider provider(config.get(), data);
    provider.Initialize();
    for (int win = 0; win < 20; ++win) {
        // The second win would take the sum past INT32_MAX. Clamping can leave player and bots
        // with equal scores at the limit, which the ascending rule in Broken permits.
        provider.AddPlayerPoints(INT32_MAX);
        ASSERT_EQ(Broken(*data, *config), "") << win;
    }
    EXPECT_EQ(data->PlayerPoints(), INT32_MAX);
    for (const auto& row : data->LeaderBoardInfos()) EXPECT_GE(row.points, 0);

    LogCapture capture;
    // A copy taken before the negative win, which must leave rows, place and points as they are.
    const auto rows = data->LeaderBoardInfos();
    const int32_t place = data->PlayerPlace();
    provider.AddPlayerPoints(-50);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "LeaderBoardProvider: -50 points counted as 0 (a win never lowers the score)"));
    EXPECT_EQ(data->PlayerPoints(), INT32_MAX);
    EXPECT_EQ(data->PlayerPlace(), place);
    EXPECT_EQ(data->LeaderBoardInfos(), rows);
}

// Each case edits a valid config and lists the values expected to be in effect afterwards. The
// places fall back as a group and the gaps as another: start 1200 brings back 999, 5 and 997.
// Start 990 fails as well, because it is not above 999 - 5 = 994 and so lies outside the first
// window.
TEST_F(BoardFixture, ABrokenConfigNamesTheFieldAndRunsOnTheDefaults) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, as the lambdas capture nothing.
        void (*edit)(LeaderBoardConfig&);
        const char* error;
        Shape effective;
    } cases[] = {
        {"start above the lowest place", [](LeaderBoardConfig& c) { c.startPlayerPlace = 1200; },
         "LeaderBoardConfig: startPlayerPlace breaks maxPlaces - placesToShow < startPlayerPlace <= maxPlaces "
         "(maxPlaces 999, placesToShow 5, startPlayerPlace 1200); the default places apply (999, 5, 997)",
         {}},
        {"start outside the first window", [](LeaderBoardConfig& c) { c.startPlayerPlace = 990; },
         "startPlayerPlace breaks", {}},
        {"no rows", [](LeaderBoardConfig& c) { c.placesToShow = 0; }, "placesToShow breaks", {}},
        {"more rows than places", [](LeaderBoardConfig& c) { c.maxPlaces = 3; c.startPlayerPlace = 2; },
         "maxPlaces breaks", {}},
        {"gaps the wrong way round", [](LeaderBoardConfig& c) { c.minBotIncreasePoints = 3; },
         "LeaderBoardConfig: maxBotIncreasePoints breaks 0 <= minBotIncreasePoints <= maxBotIncreasePoints (3, 2); "
         "the default gaps apply (1, 2)",
         {}},
        {"a negative gap", [](LeaderBoardConfig& c) { c.minBotIncreasePoints = -4; }, "minBotIncreasePoints breaks", {}},
        {"no names", [](LeaderBoardConfig& c) { c.botNames.clear(); },
         "LeaderBoardConfig: botNames is empty; bots are named \"\"", {}},
        {"no flags", [](LeaderBoardConfig& c) { c.flagInfos.clear(); },
         "LeaderBoardConfig: flagInfos is empty; rows show the flag \"\"", {}},
        {"a valid board of its own", [](LeaderBoardConfig& c) { c.maxPlaces = 20; c.startPlayerPlace = 19; c.placesToShow = 3; },
         nullptr, {20, 19, 3, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store->DeleteAll();
        data = NewData();
        auto config = MakeConfig();
        c.edit(*config);
        // Opened before the provider is built, so that errors from the constructor and from
        // Initialize are both counted.
        LogCapture capture;
        LeaderBoardProvider provider(config.get(), data);
        provider.Initialize();
        const auto errors = capture.Messages(LogLevel::Error);
        if (c.error) {
            ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
            EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
        } else {
            EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
        }
        // The values in effect, which differ from the config passed in when that one was refused.
        const auto& used = provider.Config();
        EXPECT_EQ(used.maxPlaces, c.effective.maxPlaces);
        EXPECT_EQ(used.startPlayerPlace, c.effective.start);
        EXPECT_EQ(used.placesToShow, c.effective.rows);
        EXPECT_EQ(used.minBotIncreasePoints, c.effective.minGap);
        EXPECT_EQ(used.maxBotIncreasePoints, c.effective.maxGap);
        // Wins of 0 to 6 points in turn, so the fallback values are tried in play and not just
        // read back.
        for (int win = 0; win < 50; ++win) provider.AddPlayerPoints(win % 7);
        EXPECT_EQ(Broken(*data, used), "");
        for (const auto& row : data->LeaderBoardInfos()) {
            if (row.isPlayer) continue;
            if (config->botNames.empty()) {
                EXPECT_EQ(row.username, "");
            }
            if (config->flagInfos.empty()) {
                EXPECT_EQ(row.flagId, "");
            }
        }
    }
}

TEST_F(BoardFixture, WithoutAConfigTheBoardRunsOnTheDefaults) {
    LogCapture capture;
    LeaderBoardProvider provider(nullptr, data);
    // Looked for before Initialize runs: the constructor itself reports the absent config.
    EXPECT_TRUE(capture.Contains(LogLevel::Error,
                                 "LeaderBoardProvider: no LeaderBoardConfig is bound; the defaults apply and bots are named \"\""));
    provider.Initialize();
    provider.AddPlayerPoints(3);
    EXPECT_EQ(Broken(*data, provider.Config()), "");
    EXPECT_EQ(data->LeaderBoardInfos()[2].flagId, "");
}

// Rows that fail the window rules are thrown away, but the 40 points stay. The stored place stays
// as well when it lies on the board, even if the rows disagree with it (400 against 500); place 0
// does not, so the start place 997 is used.
TEST_F(BoardFixture, AStoredWindowThatIsNotABoardIsMadeAnewKeepingThePlayersPoints) {
    struct Case {
        const char* name;
        int32_t place;
        std::vector<LeaderBoardInfo> rows;
        const char* problem;
        int32_t placeAfter;
    } cases[] = {
        {"no player row", 500, {Bot(502, 0), Bot(501, 1), Bot(500, 2), Bot(499, 3), Bot(498, 4)}, "0 player rows", 500},
        {"two player rows", 500, {Bot(502, 0), You(501, 40), You(500, 40), Bot(499, 50), Bot(498, 60)}, "2 player rows", 500},
        {"too few rows", 500, {You(500, 40)}, "1 rows where 5 are shown", 500},
        {"places apart", 500, {Bot(503, 0), Bot(501, 1), You(500, 40), Bot(499, 50), Bot(498, 60)}, "out of order", 500},
        {"a lower score above", 500, {Bot(502, 0), Bot(501, 90), You(500, 40), Bot(499, 50), Bot(498, 60)}, "out of order", 500},
        {"the place disagrees", 400, {Bot(502, 0), Bot(501, 1), You(500, 40), Bot(499, 50), Bot(498, 60)},
         "the player's row is at place 500, the record says 400", 400},
        {"a place off the board", 0, {Bot(3, 0), Bot(2, 1), You(1, 40), Bot(0, 50), Bot(-1, 60)}, "", 997},
        {"near the top", 2, {Bot(6, 0), Bot(5, 1), Bot(4, 2), Bot(3, 3), Bot(2, 4)}, "0 player rows", 2},
    };
    auto config = MakeConfig();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Store(c.place, 40, c.rows);
        data = NewData();
        LeaderBoardProvider provider(config.get(), data);
        LogCapture capture;
        provider.Initialize();
        const auto errors = capture.Messages(LogLevel::Error);
        // One error for the whole window, even where the rows break several rules.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("LeaderBoardData: the stored rows are not a board window ("), std::string::npos);
        EXPECT_NE(errors[0].find(c.problem), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("a new window is made keeping 40 points"), std::string::npos) << errors[0];
        EXPECT_EQ(data->PlayerPoints(), 40);
        EXPECT_EQ(data->PlayerPlace(), c.placeAfter);
        // For the stored place 2 this means places 5 to 1 with the player at index 3, past the
        // middle, because no place lies above 1.
        EXPECT_EQ(Broken(*data, *config), "");
        for (const auto& row : data->LeaderBoardInfos()) {
            if (row.place < c.placeAfter) {
                EXPECT_GT(row.points, 40) << "bots above score more";
            }
        }
        // A win on the rebuilt window shows that play can carry on from it.
        provider.AddPlayerPoints(5);
        EXPECT_EQ(Broken(*data, *config), "");
    }
}

TEST(LeaderBoardAssets, TheShippedBoardHasSixtyNamesAndAFlagForThePlayer) {
    Engine::FrameLoop loop{std::make_unique<Engine::SimulatedClock>(60.0)};
    Engine::Assets assets(TestSupport::SourceDir() / "assets", &loop);
    std::string error;
    // Loads the asset from the source tree, so an edit to the board's data is checked along with
    // the code.
    auto config = assets.LoadNow<LeaderBoardConfig>({Engine::AssetKey::By::Address, "LeaderBoardConfig"}, error);
    ASSERT_TRUE(config) << error;
    EXPECT_EQ(config->MaxPlaces(), 999);
    EXPECT_EQ(config->StartPlayerPlace(), 997);
    EXPECT_EQ(config->PlacesToShow(), 5);
    // Here 999 - 5 = 994 < 997 <= 999.
    EXPECT_TRUE(config->PlacesHold());
    EXPECT_TRUE(config->GapsHold());
    const std::set<std::string> names(config->BotNames().begin(), config->BotNames().end());
    EXPECT_EQ(config->BotNames().size(), 60u);
    // The set drops repeats, so a size equal to the list's means distinct names.
    EXPECT_EQ(names.size(), 60u) << "no name twice";
    EXPECT_FALSE(names.count(""));
    std::set<std::string> codes;
    for (const auto& flag : config->FlagInfos()) {
        EXPECT_FALSE(flag.flagPath.empty());
        // The second part of insert's result is false for a code already seen, which fails the
        // check and prints that code.
        EXPECT_TRUE(codes.insert(flag.countryCode).second) << flag.countryCode;
    }
    EXPECT_TRUE(codes.count(config->DefaultPlayerFlag())) << "the player's flag is one of the list";
}

TEST(LeaderBoardAssets, ABrokenBoardAssetFailsValidationNamingTheField) {
    struct Case {
        // Placed after the valid fields in board.json. For botNames and flagInfos this repeats a
        // key, and the case depends on the later value being the one used.
        const char* fields;
        // The field named can differ from the one edited: minBotIncreasePoints 5 exceeds the
        // untouched maximum, and the problem is reported on maxBotIncreasePoints.
        const char* problem;
    } cases[] = {
        {R"("startPlayerPlace": 1000)", "field 'startPlayerPlace': must satisfy maxPlaces - placesToShow < startPlayerPlace <= maxPlaces"},
        {R"("minBotIncreasePoints": 5)", "field 'maxBotIncreasePoints': must not be below minBotIncreasePoints"},
        {R"("placesToShow": 0)", "field 'placesToShow'"},
        {R"("botNames": [])", "field 'botNames': must not be empty"},
        {R"("flagInfos": [])", "field 'flagInfos': must not be empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        // A new folder per case keeps one broken board from reaching the next.
        TestSupport::TempDir dir;
        // Opening a file for writing does not create its folder, so this comes before the first
        // write.
        std::filesystem::create_directories(dir.Path() / "scenes");
        // The unnamed streams close at the end of their statements, so the files are complete
        // before ValidateAssets reads them.
        std::ofstream(dir.Path() / "scenes/build.json") << R"({"scenes": []})";
        std::ofstream(dir.Path() / "catalogue.json") << R"({"assets": [{"id": "0123456789abcdef0123456789abcdef",
            "address": "LeaderBoardConfig", "kind": "config", "path": "board.json"}]})";
        std::ofstream(dir.Path() / "board.json")
            << R"({"config": "Game.UI.Widgets.Leaderboard.LeaderBoardConfig", "fields": {"botNames": ["A"],
                  "flagInfos": [{"countryCode": "US", "flagPath": "flags/us"}], )"
            << c.fields << "}}";
        const Engine::AssetReport report = Engine::ValidateAssets(dir.Path());
        bool found = false;
        // A search, not an exact comparison: the expected text may stand among other problems
        // found in this small folder.
        for (const auto& p : report.problems) found = found || p.find(c.problem) != std::string::npos;
        EXPECT_TRUE(found) << ::testing::PrintToString(report.problems);
    }
}

TEST_F(BoardFixture, BoundInALevelScopeTheProviderStartsTheBoardWhenTheScopeIsBuilt) {
    auto config = MakeConfig();
    auto level = container.CreateSubContainer("Level");
    level->Bind<LeaderBoardConfig>().FromInstance(config);
    Movra::Storage::DataModel<>::BindData<LeaderBoardData>(*level);
    level->BindInterfacesAndSelfTo<LeaderBoardProvider>().AsSingle();
    // The test does not call Initialize; building the scope does, through the interfaces bound for
    // the provider above.
    level->Build(&loop);

    auto provider = level->Resolve<LeaderBoardProvider>();
    auto bound = level->Resolve<LeaderBoardData>();
    EXPECT_EQ(bound->PlayerPlace(), 997);
    EXPECT_EQ(Broken(*bound, provider->Config()), "");
    // The board reached the fixture's store, although the model is bound in the child scope.
    EXPECT_FALSE(store->GetString(kBoardKey).empty());

    // Nine points beat the bots above, which have at most 2 and 4, so the place has to improve.
    LeaderBoardProvider::WinPoints = 9;
    provider->CalculatePoints();
    EXPECT_EQ(bound->PlayerPoints(), 9);
    EXPECT_LT(bound->PlayerPlace(), 997);
}
