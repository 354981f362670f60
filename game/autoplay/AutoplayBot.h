#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Connection.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Math.h"
#include "engine/input/ScriptedTouches.h"
#include "game/autoplay/StandSearch.h"

namespace Engine {
class RunReport;
}
namespace Engine::DI {
class Container;
}
namespace Movra::GameCore::Gameplay {
class ILevelResult;
class IPlayerController;
class ISkinController;
}  // namespace Movra::GameCore::Gameplay
namespace Game::Flow {
class CataloguePlay;
}

namespace Game::Autoplay {

// Plays the catalogue's levels the way a finger would. It reads what it likes
// (the hero, the course under it, the level results, the UI) but acts only
// through scripted touches: buttons of the UI are tapped where they are drawn,
// jumps are pressed where no UI is. At each stand it takes the stand
// platform's current choice of wait, hold and air hold; a fall (the level
// revives it) or a jump that got nowhere makes that platform try its next
// choice; a run that gets nowhere for long is restarted. Seeded, on the frame
// clock only, and capped per level; when done it records "levels" in the run
// report and ends the run.
class AutoplayBot {
public:
    struct Options {
        uint32_t seed = 1;
        int firstIndex = 0;            // the catalogue entry the flow plays first (0-based)
        bool onlyFirst = false;        // play the first level only (else every authored one from it)
        double levelSeconds = 300.0;   // simulated time allowed per level
        int levelAttempts = 80;        // plays allowed per level
        double stuckSeconds = 30.0;    // no new best depth for this long: restart
    };

    struct LevelResult {
        std::string id;
        bool finished = false;
        int attempts = 0;
        double time = 0.0;
        int coins = 0;
        double progress = 0.0;
    };

    // Made before the flow plays its first entry (a show may start the level at once).
    AutoplayBot(Engine::FrameLoop& loop, Engine::DI::Container& gameCore, Flow::CataloguePlay& flow,
                std::shared_ptr<Engine::RunReport> report, Options options);
    ~AutoplayBot();
    AutoplayBot(const AutoplayBot&) = delete;
    AutoplayBot& operator=(const AutoplayBot&) = delete;

    bool Done() const { return m_done; }
    // Every level it played was finished (false before it is done).
    bool AllFinished() const;
    const std::vector<LevelResult>& Results() const { return m_results; }
    nlohmann::json ResultsJson() const;

private:
    enum class Phase { Waiting, Settling, Jumping, Landing };

    void Frame();
    void OnStarted();
    void OnFail();
    void OnCompleted(int index);
    void BeginLevel();
    void EndLevel(bool finished);
    bool TapVisibleButton();
    bool PlayPoint(Engine::Vector2& point) const;
    std::string PlatformUnder(const Engine::Vector3& hips) const;
    void Decide(const Engine::Vector3& hips);
    void Judge(bool movedOn);
    void Restart();
    float Progress(const Engine::Vector3& hips) const;
    Movra::GameCore::Gameplay::IPlayerController* Hero() const;

    Engine::FrameLoop& m_loop;
    Engine::DI::Container& m_gameCore;
    Flow::CataloguePlay& m_flow;
    std::shared_ptr<Engine::RunReport> m_report;
    Options m_options;
    std::shared_ptr<Movra::GameCore::Gameplay::ILevelResult> m_results_hub;
    mutable std::shared_ptr<Movra::GameCore::Gameplay::ISkinController> m_skins;
    Engine::Input::ScriptedTouches m_touches;
    Engine::HookHandle m_hook;
    Engine::Connection m_onStarted, m_onCompleted, m_onFail;

    std::vector<LevelResult> m_results;
    std::unique_ptr<StandSearch> m_search;
    int m_firstIndex = -1;
    bool m_done = false;
    bool m_playing = false;     // a play of the level runs (started, not failed or won)
    Phase m_phase = Phase::Waiting;
    double m_levelStart = 0.0;  // frame-clock time of the level's first show
    double m_phaseStart = 0.0;
    double m_settledSince = -1.0;
    double m_lastTap = -10.0;
    double m_bestAt = 0.0;      // when the best depth last grew
    float m_bestZ = -1e9f;
    float m_standZ = 0.0f;
    int m_idleStands = 0;       // stands in a row that got nowhere
    std::string m_standPlatform;
    Engine::Vector3 m_lastHips{0.0f};
    bool m_haveHips = false;
};

}  // namespace Game::Autoplay
