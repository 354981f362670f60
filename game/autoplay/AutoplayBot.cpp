/*
 * Plays levels through scripted touches, driven by game state events and a per-frame hook. During
 * a play, Frame cycles through Settling, Jumping and Landing: Decide picks a jump once the hero is
 * still, PressJump presses it on a suitable frame, and Judge tells the search whether it gained
 * depth. Between plays the phase is Waiting and Frame taps menu buttons instead. The last entry of
 * m_results is the level under way, so BeginLevel has to add one before Frame first runs. With a
 * plan, m_itemsBegun, m_itemDone and m_failedThisStart decide which buttons and jumps are used.
 */
#include "game/autoplay/AutoplayBot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/input/Screen.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "framework/data/User.h"
#include "framework/gamecore/GameCoreConfig.h"
#include "framework/gamecore/LevelLoader.h"
#include "framework/gamecore/Levels/LevelsConfig.h"
#include "framework/gamecore/StateManagerProxy.h"
#include "game/autoplay/BarSweep.h"
#include "game/autoplay/PressTiming.h"
#include "game/flow/CustomStates.h"
#include "game/flow/CustomUserExtension.h"
#include "game/level/Coins/LevelCoinsCounter.h"
#include "game/level/CustomLevelView.h"
#include "game/level/IPlayerController.h"
#include "game/level/ISkinController.h"
#include "game/level/LevelLayers.h"
#include "game/level/Obstacles/ObstacleRotation.h"

namespace Game::Autoplay {

namespace {

using Movra::GameCore::Gameplay::IPlayerController;

constexpr double kSettleGiveUp = 4.0;     // a stand taken anyway after this long on the ground
// Counted from the moment the touches end. Unlike kSettleGiveUp it does not ask for ground
// contact, so a hero still sliding or rolling is judged too.
constexpr double kLandingGiveUp = 6.0;    // a jump that never settles got nowhere
constexpr float kMovedOn = 0.15f;         // m of depth gained that count as moving on
// Landings in a row without headway before the play is restarted, usually well before the slower
// stuckSeconds check would act.
constexpr int kIdleStandsToRestart = 8;
constexpr double kTapInterval = 0.5;      // s between taps on the UI
constexpr double kButtonRestSeconds = 1.0;  // a button on top this long is tapped
constexpr double kFallShortWait = 0.2;    // s before a planned short hop
constexpr double kFallShortHold = 0.08;   // s of hold: a hop that clears no gap
constexpr double kPlanOverRest = 2.0;     // s of menu after the plan before the run ends
// The planner's jumps were measured on a hero standing tall (hips this high
// over the ground) and facing along the course.
constexpr float kStandHeight = 0.997f;
// With a surface at 2.0 m, the hips must be between 2.977 and 3.017 m for a measured jump to be
// considered.
constexpr float kStandHeightSlack = 0.02f;
constexpr float kPlanYaw = 20.0f;  // degrees off +z
// A jump's timing, to keep it clear of the sweeping bars: from the press to
// the feet down again, and from a landing to the next take-off (settling,
// resting, a full charge).
constexpr double kFlightSeconds = 0.85;
// Keeps the landing spot clear of a bar for as long as the hero is likely to stay there before
// jumping again.
constexpr double kNextTakeoffSeconds = 2.2;
constexpr double kStepAlignSeconds = 0.1;  // at most, waiting for a frame a step ends on
// A jump of the search has no measured landing, so a wide stretch is checked for bars instead of a
// narrow one.
constexpr float kUnplannedReach[2] = {0.3f, 1.5f};  // m, where a jump of the search may land
constexpr double kFrameSeconds = 1.0 / 60.0;

// The course's solid colliders (not the hero, triggers or "Ignore Raycast").
constexpr uint32_t kCourseMask =
    ~((1u << Game::Level::LevelLayers::Player) | (1u << Game::Level::LevelLayers::LevelTrigger) | (1u << 2));

}  // namespace

// If the hub, the loader or the user is not found, it returns before subscribing or adding the
// hook, so the bot stays idle with no results and m_done false.
AutoplayBot::AutoplayBot(Engine::FrameLoop& loop, Engine::DI::Container& gameCore, Options options)
    : m_loop(loop), m_gameCore(gameCore), m_options(options), m_touches(loop) {
    m_hub = gameCore.TryResolve<Movra::GameCore::Gameplay::StateManagerProxy>();
    m_loader = gameCore.TryResolve<Movra::GameCore::Gameplay::LevelLoader>();
    m_user = gameCore.TryResolve<::Modules::Core::Modules::Scripts::Model::User::User>();
    // Stays 0 without a levels config; EndLevel then sees no next level and ends the run after the
    // first one.
    if (auto config = gameCore.TryResolve<Movra::GameCore::Main::GameCoreConfig>(); config && config->LevelsConfig())
        m_authored = static_cast<int>(config->LevelsConfig()->Levels.size());
    if (!m_hub || !m_loader || !m_user) {
        Engine::Log::Error("Autoplay: the game core has no state hub, level loader or player record; nothing is played");
        return;
    }
    m_onFail = m_hub->OnLevelFailEvent().Add([this] { OnFail(); });
    m_onCompleted = m_hub->OnLevelCompleteEvent().Add([this] { OnCompleted(); });
    m_onPlay = m_hub->StateEnterSubscribers
                   .Subscribe<Movra::GameCore::Gameplay::States::CustomSubLevelStartState>(
                       [this](Movra::GameCore::Gameplay::States::BaseGameState&) { OnStarted(); })
                   .id;
    m_onLevelStart = m_hub->StateEnterSubscribers
                         .Subscribe<Movra::GameCore::Gameplay::States::CustomLevelStartState>(
                             [this](Movra::GameCore::Gameplay::States::BaseGameState&) { OnLevelStart(); })
                         .id;
    m_hook = m_loop.AddHook(Engine::FramePhase::Update, [this] { Frame(); });
    // A negative index is taken as the first catalogue entry.
    m_firstIndex = std::max(0, m_options.firstIndex);
    // A plan carries on from the player's stored level unless one was asked for.
    if (Planned() && !m_options.onlyFirst)
        m_firstIndex = std::max(0, m_user->Data().CurrentLevelIndex.Value());
    else
        MakeCurrent(gameCore, m_firstIndex);
    // Comes before the first hooked frame, because Frame reads the last entry of m_results and
    // would find none.
    BeginLevel();
}

// Does nothing at all if the user, the levels config or the loader is missing.
void AutoplayBot::MakeCurrent(Engine::DI::Container& gameCore, int index) {
    auto user = gameCore.TryResolve<::Modules::Core::Modules::Scripts::Model::User::User>();
    auto config = gameCore.TryResolve<Movra::GameCore::Main::GameCoreConfig>();
    auto loader = gameCore.TryResolve<Movra::GameCore::Gameplay::LevelLoader>();
    if (!user || !config || !config->LevelsConfig() || !loader) return;
    // Stored before the id is looked up: the lookup is handed the user and the config but not the
    // index, so it can learn of the new level only through the user.
    user->Data().CurrentLevelIndex.SetValue(index);
    const std::string id = Game::Flow::CustomUserExtension::CustomGetTargetLevelId(*user, *config);
    // Skips the reload when the loader already reports this level.
    if (!id.empty() && !loader->IsLevel(id)) loader->Show(id, {}, true);
}

// The hook and the state callbacks capture this object, so they are taken back before its members
// go. An id of 0 means the constructor returned before that subscription was made.
AutoplayBot::~AutoplayBot() {
    if (m_hook.id) m_loop.RemoveHook(m_hook);
    if (m_hub && m_onPlay)
        (void)m_hub->StateEnterSubscribers.Unsubscribe<Movra::GameCore::Gameplay::States::CustomSubLevelStartState>(
            Movra::GameCore::Gameplay::BaseGameStateEvent::Handle{m_onPlay});
    if (m_hub && m_onLevelStart)
        (void)m_hub->StateEnterSubscribers.Unsubscribe<Movra::GameCore::Gameplay::States::CustomLevelStartState>(
            Movra::GameCore::Gameplay::BaseGameStateEvent::Handle{m_onLevelStart});
}

// all_of holds for an empty list, so m_done is what keeps this false early on. Finish is the one
// place that sets it.
bool AutoplayBot::AllFinished() const {
    return m_done && std::all_of(m_results.begin(), m_results.end(), [](const LevelResult& r) { return r.finished; });
}

// A plan is not judged by AllFinished: each planned win opens a new results entry, so the last one
// may well be unfinished even when all items are carried out.
bool AutoplayBot::Succeeded() const {
    return Planned() ? m_done && m_planOver : AllFinished();
}

// True from the start of a Revive or Menu item until its first fail. After that a Revive item is
// played to win like any other, as this turns false and Decide goes back to real jumps.
bool AutoplayBot::FailPlanned() const {
    if (!Planned() || m_itemDone || m_failedThisStart || m_itemsBegun == 0) return false;
    const Game::Flow::BotPlanItem item = m_options.plan->items[m_itemsBegun - 1];
    return item == Game::Flow::BotPlanItem::Revive || item == Game::Flow::BotPlanItem::Menu;
}

// Takes the next plan item. Items advance on this state and plays are counted in OnStarted, on the
// sub-level start, so the two counts may differ.
void AutoplayBot::OnLevelStart() {
    if (!Planned() || m_done || m_planOver) return;
    if (m_itemsBegun >= static_cast<int>(m_options.plan->items.size())) {
        Engine::Log::Warning("Autoplay: a level started after the plan's last item");
        return;
    }
    // m_itemsBegun is a count, so the current item is at m_itemsBegun - 1. Clearing m_itemDone
    // only here is what makes that index valid wherever m_itemDone is false.
    const Game::Flow::BotPlanItem item = m_options.plan->items[m_itemsBegun++];
    m_itemDone = false;
    m_failedThisStart = false;
    Engine::Log::Info("Autoplay: plan item {} of {}: {}", m_itemsBegun, m_options.plan->items.size(),
                      Game::Flow::BotPlan::Name(item));
}

void AutoplayBot::ItemDone() {
    m_itemDone = true;
    // With three items, finishing the second leaves 2 < 3 and the bot goes on; finishing the third
    // ends the plan.
    if (m_itemsBegun < static_cast<int>(m_options.plan->items.size())) return;
    m_planOver = true;
    Engine::Log::Info("Autoplay: the plan is carried out; the bot stops acting");
}

// Writes at most four names into the six slots and returns the count; the caller must not read
// beyond it. The order of names gives no priority, since TapButton takes the first match in scene
// order.
size_t AutoplayBot::MenuButtons(std::array<std::string_view, 6>& names) const {
    // The welcome's OK and the rate-us pop-up's close are always passed.
    size_t n = 0;
    names[n++] = "Button";
    names[n++] = "CloseButton";
    if (!Planned()) {
        for (std::string_view name : {"StartButton", "AdsButton"}) names[n++] = name;
        return n;
    }
    if (m_itemDone) {
        // m_itemDone starts out true, so the menu's start is offered before the first item as
        // well. It is withheld while an item is under way and after the last one.
        if (m_itemsBegun < static_cast<int>(m_options.plan->items.size())) names[n++] = "StartButton";
        return n;
    }
    // Revive and Menu part here: after the planned fail, one continues through the ad button and
    // the other gives up with the next button. Restart needs no menu button, as Frame taps its
    // button during the play.
    switch (m_options.plan->items[m_itemsBegun - 1]) {
        case Game::Flow::BotPlanItem::Win:
        case Game::Flow::BotPlanItem::Ad:
        case Game::Flow::BotPlanItem::Revive: names[n++] = "AdsButton"; break;
        case Game::Flow::BotPlanItem::Menu: names[n++] = "NextButton"; break;
        case Game::Flow::BotPlanItem::Restart: break;
    }
    return n;
}

// Time and progress are rounded to three decimals: 12.34567 becomes 12345.67, then 12346, then
// 12.346.
nlohmann::json AutoplayBot::ResultsJson() const {
    nlohmann::json levels = nlohmann::json::array();
    for (const LevelResult& r : m_results) {
        levels.push_back({{"id", r.id},
                          {"finished", r.finished},
                          {"attempts", r.attempts},
                          {"time", std::round(r.time * 1000.0) / 1000.0},
                          {"coins", r.coins},
                          {"progress", std::round(r.progress * 1000.0) / 1000.0}});
    }
    return levels;
}

// Looked up on first use and kept. While the container has no skin controller, each call tries
// again and returns null, which callers must allow for.
IPlayerController* AutoplayBot::Hero() const {
    if (!m_skins) m_skins = m_gameCore.TryResolve<Movra::GameCore::Gameplay::ISkinController>();
    return m_skins ? m_skins->GetPlayerController() : nullptr;
}

// Opens a results entry and drops what was learned on the previous level by making a new search.
void AutoplayBot::BeginLevel() {
    m_results.push_back(LevelResult{});
    // Counts the entry just added: with a first index of 3, the second entry gives 3 + 2 - 1 = 4.
    const int index = m_firstIndex + static_cast<int>(m_results.size()) - 1;
    // The same seed and level give the same search seed, so a run can be repeated; seed 1 at index
    // 4 gives 7923. Unsigned arithmetic wraps harmlessly for large seeds.
    m_search = std::make_unique<StandSearch>(m_options.seed * 7919u + static_cast<uint32_t>(index));
    m_levelStart = Engine::Time::unscaledTime;
    // Far below any real depth, so the first position read counts as headway.
    m_bestZ = -1e9f;
    m_bestAt = m_levelStart;
    m_idleStands = 0;
}

// Resets what belongs to one play. m_bestZ is kept, so headway still means going beyond the
// level's best depth, but the stuck clock starts afresh.
void AutoplayBot::OnStarted() {
    if (m_done) return;
    ++m_results.back().attempts;
    m_playing = true;
    m_phase = Phase::Settling;
    m_settledSince = -1.0;
    m_phaseStart = Engine::Time::unscaledTime;
    m_bestAt = Engine::Time::unscaledTime;
    // Without this the first speed would be measured from where the previous play left the hero.
    m_haveHips = false;
    m_lastKind = JumpKind::Fresh;
    // Drops a jump chosen in the previous play but not pressed, which would otherwise fire from a
    // different stand.
    m_pendingJump.reset();
}

// m_playing also filters out repeats: a second fail event in the same play reports nothing.
void AutoplayBot::OnFail() {
    if (!m_playing || m_done) return;
    m_playing = false;
    m_touches.Restart();
    // A fail the plan asked for is only recorded; the platform is not blamed for it in the search.
    if (FailPlanned()) {
        m_failedThisStart = true;
        m_phase = Phase::Waiting;
        return;
    }
    // A fall counts against the platform only when the search chose the jump and it was under way.
    // Planned jumps are left out, as the search did not pick them.
    if ((m_phase == Phase::Jumping || m_phase == Phase::Landing) && m_jumpKind == JumpKind::Other)
        m_search->Report(m_standPlatform, false);
    m_phase = Phase::Waiting;
}

void AutoplayBot::OnCompleted() {
    if (m_done) return;
    // Set before EndLevel, which may add a new entry and so change which one is last. The depth
    // measured during play can stop just short of 1.
    m_results.back().progress = 1.0;
    m_onResult = true;
    m_claimThroughAd = Planned() && !m_itemDone && m_options.plan->items[m_itemsBegun - 1] == Game::Flow::BotPlanItem::Ad;
    EndLevel(true);
}

// The handlers and Frame check m_done first, so nothing more is recorded or tapped while the loop
// winds down.
void AutoplayBot::Finish() {
    m_done = true;
    m_loop.Quit();
}

// Closes the current entry and decides whether another follows. BeginLevel may reallocate
// m_results, so r must not be used after that call.
void AutoplayBot::EndLevel(bool finished) {
    LevelResult& r = m_results.back();
    r.finished = finished;
    r.time = Engine::Time::unscaledTime - m_levelStart;
    r.coins = Movra::GameCore::Gameplay::Coins::LevelCoinsCounter::CoinsCount;
    Engine::Log::Info("Autoplay: {} {} after {} plays, {:.1f} s", r.id, finished ? "finished" : "not finished",
                      r.attempts, r.time);
    // From index 0 with one entry recorded, the next is 1. It is compared with the authored count,
    // so reaching that count ends the run.
    const int next = m_firstIndex + static_cast<int>(m_results.size());
    m_playing = false;
    m_touches.Restart();
    m_phase = Phase::Waiting;
    // The plan decides what comes next, and a level given up ends it.
    if (Planned() && finished) {
        BeginLevel();
        return;
    }
    if (Planned() || m_options.onlyFirst || next >= m_authored) {
        Finish();
        return;
    }
    // A win moves the player on by itself. Given up, the harness moves on as a
    // tester would: the next level, from the menu.
    if (!finished) {
        // The next level is made current before the menu is entered, so the menu's start plays
        // that one and not the level given up.
        MakeCurrent(m_gameCore, next);
        m_hub->OnReturnToMenu();
    }
    BeginLevel();
}

// Taps without patience, as the button belongs to the running game panel and no pop-up has to come
// to rest. Clearing m_playing makes OnFail ignore a fail event until the next start.
void AutoplayBot::Restart() {
    m_touches.Restart();
    m_idleStands = 0;
    if (!TapButton({"RestartButton"}, false).empty()) {
        m_playing = false;
        m_phase = Phase::Waiting;
    } else {
        // Otherwise the stuck check would be true again on the next frame and call this over and
        // over.
        m_bestAt = Engine::Time::unscaledTime;  // no button to restart with: play on
    }
}

// Null when no level is loaded or the current one is of another type.
Movra::GameCore::Gameplay::CustomLevelView* AutoplayBot::View() const {
    return m_loader ? dynamic_cast<Movra::GameCore::Gameplay::CustomLevelView*>(m_loader->CurrentLevel()) : nullptr;
}

// With the start at z 2 and the finish at 52, hips at 27 give 0.5. A finish not beyond the start
// gives 0, which also avoids dividing by zero.
float AutoplayBot::Progress(const Engine::Vector3& hips) const {
    auto* view = View();
    if (!view || !view->StartPlayerPoint() || !view->FinishPoint()) return 0.0f;
    const float start = view->StartPlayerPoint()->GetTransform()->Position().z;
    const float finish = view->FinishPoint()->GetTransform()->Position().z;
    if (finish <= start) return 0.0f;
    return std::clamp((hips.z - start) / (finish - start), 0.0f, 1.0f);
}

// Names the level's direct child that holds the collider under the hips, so all parts of one
// platform share a key in the search. Gives an empty name when nothing solid lies within 4 m
// below.
std::string AutoplayBot::PlatformUnder(const Engine::Vector3& hips) const {
    Engine::RaycastHit hit;
    if (!Engine::Physics::Raycast(hips, {0, -1, 0}, hit, 4.0f, kCourseMask, Engine::QueryTriggerInteraction::Ignore) ||
        !hit.collider)
        return "";
    const auto* view = View();
    const Engine::GameObject* level = view ? view->GetGameObject() : nullptr;
    // Climbs until the parent is the level's own object; without a level it climbs to the root.
    const Engine::Transform* t = hit.collider->GetTransform();
    while (t && t->Parent() && (!level || t->Parent() != level->GetTransform())) t = t->Parent();
    return t ? t->GetGameObject()->Name() : "";
}

// Samples the hero's line every centimetre with downward rays and joins neighbouring hits of
// similar height into spans, in order of increasing z. Each ray starts 3 m above the hips and
// reaches 7 m below them.
void AutoplayBot::ScanCourse(const Engine::Vector3& hips) {
    constexpr float kBehind = 2.0f, kAhead = 6.0f, kStep = 0.01f, kSameTop = 0.03f;
    m_course.clear();
    bool open = false;
    for (float z = hips.z - kBehind; z <= hips.z + kAhead; z += kStep) {
        Engine::RaycastHit hit;
        const Engine::Vector3 from(hips.x, hips.y + 3.0f, z);
        // Moving pieces carry bodies; only what stays put is ground to plan on.
        const bool ground = Engine::Physics::Raycast(from, {0, -1, 0}, hit, 10.0f, kCourseMask,
                                                     Engine::QueryTriggerInteraction::Ignore) &&
                            !hit.rigidbody && hit.normal.y > 0.9f;
        if (!ground) {
            // A gap closes the span, so ground of the same height beyond it starts a new one and
            // the gap stays visible to the planner.
            open = false;
            continue;
        }
        // Compared with the height at the span's start, not with the last sample: from 1.00 m,
        // 1.02 joins but 1.04 opens a new span. A gentle slope is thus cut into steps instead of
        // passing as one flat top.
        if (open && std::abs(m_course.back().top - hit.point.y) <= kSameTop) {
            m_course.back().far = z;
            continue;
        }
        m_course.push_back({z, z, hit.point.y});
        open = true;
    }
}

// If any body part is not found, the default stance comes back: not upright and turned 180
// degrees, which PlanJumps rejects.
AutoplayBot::Stance AutoplayBot::ReadStance() const {
    auto* hero = dynamic_cast<Engine::Component*>(Hero());
    Engine::GameObject* body = hero ? hero->GetGameObject()->FindDescendant("Physical") : nullptr;
    Engine::GameObject* pelvis = body ? body->FindChild("Pelvis") : nullptr;
    Engine::GameObject* chest = pelvis ? pelvis->FindChild("Chest") : nullptr;
    if (!chest) return {};
    const Engine::Vector3 forward = pelvis->GetTransform()->Forward();
    // An up component above 0.9 allows a lean of about 26 degrees. Facing +z gives a yaw of 0 and
    // facing +x gives 90.
    return {chest->GetTransform()->Up().y > 0.9f, std::atan2(forward.x, forward.z) * Engine::Math::Rad2Deg};
}

std::vector<MeasuredJump> AutoplayBot::PlanJumps(const Engine::Vector3& hips) {
    const auto* view = View();
    const Stance stance = ReadStance();
    // Checked before the scan, which casts hundreds of rays, because measured jumps do not hold
    // for a leaning or turned hero.
    if (!view || !view->FinishPoint() || !stance.upright || std::abs(stance.yaw) > kPlanYaw) return {};
    ScanCourse(hips);
    const int span = SpanAt(m_course, hips.z);
    // No span under the hips, or hips at another height than when measured, also rules planned
    // jumps out. Decide then falls back on the search.
    if (span < 0 || std::abs(hips.y - m_course[span].top - kStandHeight) > kStandHeightSlack) return {};
    return m_planner.Choices(m_course, hips.z, m_lastKind, view->FinishPoint()->GetTransform()->Position().z);
}

// Splits the jump into time on the stand, in flight and on the landing. The stand's share includes
// the longest delay that pressing in step with the physics may add, so that delay cannot run into
// a bar.
JumpWindow AutoplayBot::Window(const Engine::Vector3& hips, const JumpChoice& c, float reachMin, float reachMax) {
    JumpWindow window;
    window.stand = {hips.x, hips.z};
    window.ground = c.wait + c.hold + kPressAfterStepFrame + kStepAlignSeconds;
    window.flight = kFlightSeconds;
    window.landFrom = {hips.x, hips.z + reachMin};
    window.landTo = {hips.x, hips.z + reachMax};
    window.landed = kNextTakeoffSeconds;
    return window;
}

// Bars are read afresh at every decision, since their headings change as they turn.
std::vector<BarSweep> AutoplayBot::SweepingBars() const {
    std::vector<BarSweep> bars;
    const auto* view = View();
    if (!view) return bars;
    using Movra::GameCore::Gameplay::Obstacles::ObstacleRotation;
    for (const ObstacleRotation* spin : view->GetGameObject()->GetComponentsInChildren<ObstacleRotation>()) {
        Engine::GameObject* root = spin->rotateRoot.Get();
        const auto* box = root ? root->GetComponent<Engine::BoxCollider>() : nullptr;
        // Only turns about the vertical sweep the course.
        if (!spin->IsMoving() || !box || spin->direction.x != 0.0f || spin->direction.z != 0.0f ||
            spin->direction.y == 0.0f)
            continue;
        const Engine::Transform* t = root->GetTransform();
        auto heading = [](const Engine::Vector3& v) { return std::atan2(v.x, v.z) * Engine::Math::Rad2Deg; };
        const Engine::Vector3 along = t->Rotation() * Engine::Vector3(1, 0, 0);
        // Which way its heading turns, read off a tenth of a second's turn.
        const float step = spin->speed * 0.1f * (spin->direction.y > 0.0f ? 1.0f : -1.0f);
        float turned = heading(Engine::Euler(0.0f, step, 0.0f) * along) - heading(along);
        // Wraps a step across the half turn: from 179 to -179 degrees the raw difference is -358,
        // which becomes 2, or 20 degrees per second.
        turned = std::remainder(turned, 360.0f);
        // Half the box's length along its local x, in world units: a size of 4 at scale 2 gives 4
        // m to each side of the pivot.
        bars.push_back({{t->Position().x, t->Position().z},
                        0.5f * box->Size().x * std::abs(t->LossyScale().x),
                        heading(along),
                        turned / 0.1f});
    }
    return bars;
}

// Tries five spots, given as fractions of the screen, and takes the first with no UI under it.
// When it returns false, point holds the last spot tried and must not be used.
bool AutoplayBot::PlayPoint(Engine::Vector2& point) const {
    const float w = static_cast<float>(Engine::Screen::Width()), h = static_cast<float>(Engine::Screen::Height());
    static const Engine::Vector2 kSpots[] = {{0.5f, 0.2f}, {0.5f, 0.45f}, {0.2f, 0.2f}, {0.8f, 0.2f}, {0.5f, 0.7f}};
    std::vector<Engine::UI::RaycastResult> hits;
    for (const Engine::Vector2& spot : kSpots) {
        point = {spot.x * w, spot.y * h};
        Engine::UI::RaycastAll(point, hits);
        if (hits.empty()) return true;
        }
    return false;
}

// Goes through the active roots of the loaded scenes and the kept one. The returned view is the
// caller's own name, not the button's string, so it does not depend on the button staying alive
// after the tap.
std::string_view AutoplayBot::TapButton(std::span<const std::string_view> names, bool patient) {
    auto* world = Engine::World::Current();
    if (!world) return {};
    std::vector<Engine::Scene*> scenes = world->LoadedScenes();
    if (world->KeptScene()) scenes.push_back(world->KeptScene());
    std::vector<Engine::UI::RaycastResult> hits;
    for (Engine::Scene* scene : scenes) {
        for (Engine::GameObject* root : scene->GetRootGameObjects()) {
            if (!root->ActiveInHierarchy()) continue;
            for (Engine::UI::Button* button : root->GetComponentsInChildren<Engine::UI::Button>()) {
                if (!button->IsInteractable()) continue;
                const std::string& name = button->GetGameObject()->Name();
                const auto match = std::find(names.begin(), names.end(), std::string_view(name));
                if (match == names.end()) continue;
                auto* rect = button->GetGameObject()->GetComponent<Engine::UI::RectTransform>();
                if (!rect) continue;
                const Engine::Vector2 centre = rect->ScreenRect().Center();
                Engine::UI::RaycastAll(centre, hits);
                if (hits.empty()) continue;
                // The front-most graphic there must be the button's own (not a panel over it).
                const Engine::Transform* t = hits.front().gameObject->GetTransform();
                while (t && t != button->GetTransform()) t = t->Parent();
                if (!t) continue;
                // A finger waits for a panel to come to rest before it taps.
                const double now = Engine::Time::unscaledTime;
                // The first sight of a button starts its clock and returns empty; later calls
                // return empty until it has been seen for kButtonRestSeconds. The stored pointer
                // is only compared, never dereferenced.
                if (patient && (m_seenButton != button || now - m_seenSince < kButtonRestSeconds)) {
                    if (m_seenButton != button) m_seenSince = now;
                    m_seenButton = button;
                    return {};
                }
                // Forgotten after the tap, so the same button has to rest anew before a second
                // patient tap.
                m_seenButton = nullptr;
                Engine::Log::Info("Autoplay: taps '{}'", button->GetGameObject()->Name());
                m_touches.Tap(m_touches.Elapsed(), centre, 0.05, 1);
                return *match;
            }
        }
    }
    return {};
}

// Chooses the jump from this stand. If the UI covers every spot it leaves the phase at Settling,
// so the next frames try again.
void AutoplayBot::Decide(const Engine::Vector3& hips) {
    Engine::Vector2 point;
    if (!PlayPoint(point)) return;  // the UI covers the screen: nothing to press
    if (FailPlanned()) {
        // Hops too short for any gap walk the hero off the next edge.
        const double t = m_touches.Elapsed();
        // Queued at once, with the press 0.2 s from now and the release at 0.28 s. m_pendingJump
        // stays empty, so Frame goes straight to waiting for the touches to end.
        m_touches.Press(t + kFallShortWait, 0, point).Release(t + kFallShortWait + kFallShortHold, 0);
        m_jumpKind = JumpKind::Other;
        // The empty name marks this as a planned short hop for Judge.
        m_standPlatform.clear();
        m_standZ = hips.z;
        m_phase = Phase::Jumping;
        m_phaseStart = Engine::Time::unscaledTime;
        return;
    }
    m_standPlatform = PlatformUnder(hips);
    // A jump measured to land safely from here (the first that a sweeping
    // bar leaves time for), else the platform's next try.
    const std::vector<BarSweep> bars = SweepingBars();
    std::optional<MeasuredJump> planned;
    BarWait wait;
    for (const MeasuredJump& jump : PlanJumps(hips)) {
        const BarWait w = ClearWait(bars, Window(hips, jump.choice, jump.reachMin, jump.reachMax), kFrameSeconds);
        // The first jump is kept as a fallback and gives way to the first one with a clear wait.
        // If the first two are blocked and the third is clear, the third is taken; if none is
        // clear, the first stays with its wait.
        if (!planned || (w.clear && !wait.clear)) {
            planned = jump;
            wait = w;
        }
        if (wait.clear) break;
    }
    m_jumpKind = planned ? planned->kind : JumpKind::Other;
    // Without a planned jump, the search's current choice for this platform is used, and its
    // result is later reported under the same name.
    const JumpChoice& c = planned ? planned->choice : m_search->Choose(m_standPlatform);
    if (planned)
        Engine::Log::Debug("Autoplay: stand on '{}' z {:.2f}: planned hold {}, air {}, lands {:.2f} to {:.2f}",
                           m_standPlatform, hips.z, c.hold, c.airHold, hips.z + planned->reachMin,
                           hips.z + planned->reachMax);
    else
        Engine::Log::Debug("Autoplay: stand on '{}' z {:.2f}: choice {} (wait {}, hold {}, air {})", m_standPlatform,
                           hips.z, m_search->Current(m_standPlatform), c.wait, c.hold, c.airHold);
    // Pressed once the wait is over (longer where a bar sweeps the stand or
    // the landing), on the next frame a physics step ends on.
    if (!planned) wait = ClearWait(bars, Window(hips, c, kUnplannedReach[0], kUnplannedReach[1]), kFrameSeconds);
    if (wait.seconds > 0.0) Engine::Log::Debug("Autoplay: waits {:.2f} s more for a sweeping bar", wait.seconds);
    // Copied, because the press happens on a later frame.
    m_pendingJump = c;
    m_pressPoint = point;
    // At 10.0 s, a wait of 0.3 and a bar delay of 0.5 make the jump ready at 10.8 s; the press
    // then waits for a frame that ends on a physics step.
    m_pressReadyAt = Engine::Time::unscaledTime + c.wait + wait.seconds;
    m_standZ = hips.z;
    m_phase = Phase::Jumping;
    m_phaseStart = Engine::Time::unscaledTime;
}

// Needs m_pendingJump to be set. Emptying it is what lets Frame move on to watching the touches.
void AutoplayBot::PressJump() {
    const JumpChoice c = *m_pendingJump;
    m_pendingJump.reset();
    (void)ScriptJump(m_touches, c, m_pressPoint);
}

void AutoplayBot::Judge(bool movedOn) {
    // The planner is told how the hero arrived; one that did not land upright is treated as coming
    // from an unmeasured jump.
    m_lastKind = ReadStance().upright ? m_jumpKind : JumpKind::Other;
    if (m_standPlatform.empty() && FailPlanned()) return;  // a planned short hop teaches the search nothing
    // The search learns from its own choices only.
    if (m_jumpKind == JumpKind::Other) m_search->Report(m_standPlatform, movedOn);
    // Planned jumps count here too, so a run of measured jumps that gain nothing also leads to a
    // restart.
    m_idleStands = movedOn ? 0 : m_idleStands + 1;
}

// One step per frame: the end of the plan first, then the level's limits, then the menus, and only
// during a play the hero. Each stage returns, so at most one of them acts in a frame.
void AutoplayBot::Frame() {
    if (m_done) return;
    const double now = Engine::Time::unscaledTime;
    if (m_planOver) {
        const bool atMenu = dynamic_cast<Movra::GameCore::Gameplay::States::CustomMenuState*>(m_hub->CurrentState());
        if (!atMenu) {
            // Leaving the menu state clears the clock, so the rest must be one unbroken stay of
            // kPlanOverRest.
            m_menuSince = -1.0;
        } else if (m_menuSince < 0.0) {
            m_menuSince = now;
        } else if (now - m_menuSince >= kPlanOverRest) {
            LevelResult& last = m_results.back();
            if (!last.finished) last.time = now - m_levelStart;  // a level left at the menu: its time so far
            Finish();
        }
        return;
    }
    LevelResult& r = m_results.back();
    // With 300 attempts allowed, the level is given up when play 301 starts. For a plan this ends
    // the whole run.
    if (now - m_levelStart > m_options.levelSeconds || r.attempts > m_options.levelAttempts) {
        EndLevel(false);
        return;
    }
    if (!m_playing) {
        // Leaves the UI time to react and lets the previous touch end before the next one is
        // scripted.
        if (now - m_lastTap < kTapInterval || !m_touches.Finished()) return;
        if (m_onResult) {
            // The result screen: the claim as planned; once the coins have
            // landed the board shows, and its next goes back to the menu.
            if (!TapButton({"NextButton"}, true).empty()) {
                m_onResult = false;
                m_lastTap = now;
                if (Planned()) ItemDone();
            } else if (!TapButton({m_claimThroughAd ? "AdsButton" : "ClaimButton"}, true).empty()) {
                m_lastTap = now;
            }
            return;
        }
        // Menus and pop-ups: the welcome's OK, the menu's start, the defeat
        // panel's revive or next, the rate-us pop-up's close.
        std::array<std::string_view, 6> names;
        const std::string_view tapped = TapButton(std::span(names.data(), MenuButtons(names)), true);
        if (!tapped.empty()) m_lastTap = now;
        // During a plan this name is offered only for a Menu item, so tapping it completes that
        // item.
        if (Planned() && tapped == "NextButton") ItemDone();  // the defeat panel's give-up
        return;
    }
    // A Restart item makes no jumps: it waits for the button to rest, taps it, and leaves the next
    // level start to take the following item.
    if (Planned() && !m_itemDone && m_options.plan->items[m_itemsBegun - 1] == Game::Flow::BotPlanItem::Restart) {
        if (m_touches.Finished() && !TapButton({"RestartButton"}, true).empty()) {
            m_playing = false;
            m_phase = Phase::Waiting;
            ItemDone();
        }
        return;
    }
    // Filled in during play, once the loader has a level and an id; entries are opened before that
    // may be the case.
    if (r.id.empty() && View() && m_loader->CurrentLevelId()) r.id = *m_loader->CurrentLevelId();
    IPlayerController* hero = Hero();
    if (!hero || !View()) return;
    const Engine::Vector3 hips = hero->HipsPosition();
    // The floor keeps a frame of zero length from dividing by zero.
    const float dt = std::max(Engine::Time::unscaledDeltaTime, 1e-4f);
    const float speed = m_haveHips ? glm::length(hips - m_lastHips) / dt : 0.0f;
    m_lastHips = hips;
    m_haveHips = true;
    r.progress = std::max(r.progress, static_cast<double>(Progress(hips)));
    // Small swaying does not count as headway: from a best of 12.00 m, 12.04 changes nothing but
    // 12.06 resets the stuck clock.
    if (hips.z > m_bestZ + 0.05f) {
        m_bestZ = hips.z;
        m_bestAt = now;
    }
    // Not applied while a fail is planned, because short hops may take long to gain depth and a
    // restart would undo them.
    if (now - m_bestAt > m_options.stuckSeconds && !FailPlanned()) {
        Engine::Log::Info("Autoplay: no headway on {} for {:.0f} s, restarting", r.id, m_options.stuckSeconds);
        Restart();
        return;
    }

    const bool grounded = hero->IsCollision();
    const bool still = grounded && speed < kStillSpeed;
    // Holds the start of the current unbroken stillness; one frame of movement or lost contact
    // starts it over.
    if (still) {
        if (m_settledSince < 0.0) m_settledSince = now;
    } else {
        m_settledSince = -1.0;
    }
    const bool settled = m_settledSince >= 0.0 && now - m_settledSince >= kSettleSeconds;
    switch (m_phase) {
        case Phase::Waiting: return;
        case Phase::Settling:
            // A hero that keeps swaying still gets a decision after kSettleGiveUp, but only with
            // ground contact, as a jump cannot be pressed usefully in the air.
            if (settled || (grounded && now - m_phaseStart > kSettleGiveUp)) Decide(hips);
            return;
        case Phase::Jumping:
            if (m_pendingJump) {
                // Waits for both the chosen time and a frame that ends on a physics step, so that
                // the same hold gives the same jump.
                if (now >= m_pressReadyAt && EndsOnStep(Engine::Time::time - Engine::Time::fixedTime,
                                                        Engine::Time::fixedDeltaTime))
                    PressJump();
                return;
            }
            if (m_touches.Finished()) {
                m_phase = Phase::Landing;
                m_phaseStart = now;
                // Stillness from before the jump must not pass for a landing.
                m_settledSince = -1.0;
            }
            return;
        case Phase::Landing:
            if (settled || now - m_phaseStart > kLandingGiveUp) {
                // From a stand at z 10.00 the hero must be beyond 10.15 to have moved on.
                Judge(hips.z > m_standZ + kMovedOn);
                if (m_idleStands >= kIdleStandsToRestart && !FailPlanned()) {
                    Restart();
                    return;
                }
                // Set before Decide, so that a covered screen leaves the bot in Settling to try
                // again. A landing that was given up goes through Settling as well, with a new
                // time limit.
                m_phase = Phase::Settling;
                m_phaseStart = now;
                if (settled) Decide(hips);
            }
            return;
    }
}

}  // namespace Game::Autoplay
