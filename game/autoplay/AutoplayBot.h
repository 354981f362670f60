#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <initializer_list>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Connection.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Math.h"
#include "engine/input/ScriptedTouches.h"
#include "game/autoplay/BarSweep.h"
#include "game/autoplay/JumpPlanner.h"
#include "game/autoplay/StandSearch.h"
#include "game/flow/BotPlan.h"

namespace Engine::DI {
class Container;
}
namespace Movra::GameCore::Gameplay {
class CustomLevelView;
class IPlayerController;
class ISkinController;
class LevelLoader;
class StateManagerProxy;
}  // namespace Movra::GameCore::Gameplay
namespace Modules::Core::Modules::Scripts::Model::User {
class User;
}

namespace Game::Autoplay {

// Plays the catalogue's levels the way a finger would. It reads what it likes
// (the hero, the course under it, the level results, the states, the UI) but
// acts only through scripted touches: the panels' buttons are tapped where
// they are drawn (the welcome pop-up's, the menu's start, the defeat panel's
// revive, the result screen's claim (plain or through the ad) and then its
// board's next, the rate-us pop-up's close), jumps are pressed where no UI is,
// in step with the physics. At each stand it scans the course ahead and
// takes the jump the planner finds safe from the measured ones; where it
// finds none (a hero turned or lying, a moving piece), it takes the stand
// platform's current choice of wait, hold and air hold, and a fall (then
// revived) or such a jump that got nowhere makes that platform try its next
// choice; a play that gets nowhere for long is restarted with the game
// panel's button. Seeded, on the frame clock only, and capped per level; when
// done it records "levels" in the run report and ends the run.
//
// Given a plan, it takes one item per level start instead: win (play to the
// finish and claim), revive (fail, revive through the defeat panel's video,
// then win), menu (fail, then the defeat panel's next), restart (the game
// panel's restart). A planned fail is a jump that falls short: short hops
// toward the next gap until the hero drops into it. After the last item it
// stops acting and ends the run once the menu has come to rest.
class AutoplayBot {
public:
    struct Options {
        uint32_t seed = 1;
        int firstIndex = 0;            // the catalogue entry to play first (0-based)
        bool onlyFirst = false;        // play that level only (else every authored one from it)
        double levelSeconds = 1500.0;  // simulated time allowed per level
        int levelAttempts = 300;       // plays allowed per level
        double stuckSeconds = 30.0;    // no new best depth for this long: restart
        // One item per level start (else every level is won), from the player's
        // stored level unless `onlyFirst` names one.
        std::optional<Game::Flow::BotPlan> plan;
    };

    struct LevelResult {
        std::string id;
        bool finished = false;
        int attempts = 0;
        double time = 0.0;
        int coins = 0;
        double progress = 0.0;
    };

    // `gameCore`: the game core's container. Sets the player's level to the first one to play.
    AutoplayBot(Engine::FrameLoop& loop, Engine::DI::Container& gameCore, Options options);
    ~AutoplayBot();
    AutoplayBot(const AutoplayBot&) = delete;
    AutoplayBot& operator=(const AutoplayBot&) = delete;

    // Makes catalogue entry `index` the player's current level and shows it
    // as the menu would, so the menu's start plays it.
    static void MakeCurrent(Engine::DI::Container& gameCore, int index);

    // Every level it played was finished (false before it is done).
    bool AllFinished() const;
    // Done as it was asked: every level finished, or, given a plan, every item carried out.
    bool Succeeded() const;
    const std::vector<LevelResult>& Results() const { return m_results; }
    nlohmann::json ResultsJson() const;

private:
    enum class Phase { Waiting, Settling, Jumping, Landing };

    void Frame();
    void OnStarted();
    void OnLevelStart();
    // The current plan item is carried out; the last one ends the bot's acting.
    void ItemDone();
    // A fail is planned and has not happened in this level start yet.
    bool FailPlanned() const;
    bool Planned() const { return m_options.plan.has_value(); }
    void OnFail();
    void OnCompleted();
    void BeginLevel();
    void EndLevel(bool finished);
    // The bot has done all it will: the run ends.
    void Finish();
    // Taps a button named one of `names` that is drawn on top; false when
    // there is none (or, `patient`, it has not been on top for a while yet).
    // Gives the name tapped, empty when none.
    std::string_view TapButton(std::span<const std::string_view> names, bool patient);
    std::string_view TapButton(std::initializer_list<std::string_view> names, bool patient) {
        return TapButton(std::span<const std::string_view>(names.begin(), names.size()), patient);
    }
    // The buttons a finger taps between plays, in `names`; gives how many.
    size_t MenuButtons(std::array<std::string_view, 6>& names) const;
    bool PlayPoint(Engine::Vector2& point) const;
    std::string PlatformUnder(const Engine::Vector3& hips) const;
    // The still, solid surfaces under the hero's line, behind and ahead of it.
    void ScanCourse(const Engine::Vector3& hips);
    // How the hero stands: chest up, and turned how far from +z (degrees).
    struct Stance {
        bool upright = false;
        float yaw = 180.0f;
    };
    Stance ReadStance() const;
    // The measured jumps that land safely from this stand, best first, if the
    // hero stands as the measurements did.
    std::vector<MeasuredJump> PlanJumps(const Engine::Vector3& hips);
    // What jump `c` from `hips`, landing `reachMin`..`reachMax` on, needs clear of sweeping bars.
    static JumpWindow Window(const Engine::Vector3& hips, const JumpChoice& c, float reachMin, float reachMax);
    void Decide(const Engine::Vector3& hips);
    // The level's bars turning over the course, as they stand now.
    std::vector<BarSweep> SweepingBars() const;
    // Presses the jump Decide chose.
    void PressJump();
    void Judge(bool movedOn);
    void Restart();
    float Progress(const Engine::Vector3& hips) const;
    Movra::GameCore::Gameplay::CustomLevelView* View() const;
    Movra::GameCore::Gameplay::IPlayerController* Hero() const;

    Engine::FrameLoop& m_loop;
    Engine::DI::Container& m_gameCore;
    Options m_options;
    std::shared_ptr<Movra::GameCore::Gameplay::StateManagerProxy> m_hub;
    std::shared_ptr<Movra::GameCore::Gameplay::LevelLoader> m_loader;
    std::shared_ptr<::Modules::Core::Modules::Scripts::Model::User::User> m_user;
    mutable std::shared_ptr<Movra::GameCore::Gameplay::ISkinController> m_skins;
    Engine::Input::ScriptedTouches m_touches;
    Engine::HookHandle m_hook;
    Engine::Connection m_onCompleted, m_onFail;
    uint64_t m_onPlay = 0;
    uint64_t m_onLevelStart = 0;
    int m_authored = 0;         // authored catalogue entries

    std::vector<LevelResult> m_results;
    std::unique_ptr<StandSearch> m_search;
    JumpPlanner m_planner;
    std::vector<CourseSpan> m_course;
    JumpKind m_jumpKind = JumpKind::Other;  // the jump under way (Other: the search's, not the planner's)
    JumpKind m_lastKind = JumpKind::Fresh;  // the jump that brought the hero to this stand
    std::optional<JumpChoice> m_pendingJump;  // chosen, not pressed yet
    Engine::Vector2 m_pressPoint{0.0f};
    double m_pressReadyAt = 0.0;
    int m_firstIndex = -1;
    bool m_done = false;
    bool m_playing = false;     // a play of the level runs (started, not failed or won)
    bool m_onResult = false;    // a win's result screen is up: claim, then the board's next
    bool m_claimThroughAd = false;
    Phase m_phase = Phase::Waiting;
    double m_levelStart = 0.0;  // frame-clock time of the level's first show
    double m_phaseStart = 0.0;
    double m_settledSince = -1.0;
    double m_lastTap = -10.0;
    const void* m_seenButton = nullptr;  // the button waited on, and since when
    double m_seenSince = 0.0;
    double m_bestAt = 0.0;      // when the best depth last grew
    float m_bestZ = -1e9f;
    float m_standZ = 0.0f;
    int m_idleStands = 0;       // stands in a row that got nowhere
    std::string m_standPlatform;
    Engine::Vector3 m_lastHips{0.0f};
    bool m_haveHips = false;

    // Following a plan.
    int m_itemsBegun = 0;        // items taken at level starts so far
    bool m_itemDone = true;      // the last item taken is carried out
    bool m_failedThisStart = false;
    bool m_planOver = false;     // every item carried out: the bot no longer acts
    double m_menuSince = -1.0;   // when the menu became current after the plan
};

}  // namespace Game::Autoplay
