/*
 * Runs a level from being shown to being won, lost or hidden. Initialize publishes the view,
 * resets the counters and readies a hero with physics off; StartLevel then arms the triggers and
 * input and lets the hero move. Reaching the finish leads through CompleteLevel to the result,
 * directly or by way of the trampoline finale, while the death volume reports a fail. DisarmAll
 * drops the trigger, result and hero subscriptions once a run is decided. Validate and
 * CheckAuthoring serve editing: one fills the references, the other compares them with the tree
 * and checks the course's geometry.
 */
#include "game/level/CustomLevelView.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Tween.h"
#include "engine/di/Container.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Assets.h"
#include "framework/data/GameDataModel.h"
#include "framework/gamecore/GameStateInterfaces.h"
#include "game/flow/CustomGameConfig.h"
#include "game/input/GameInputController.h"
#include "game/level/Coins/LevelCoinsCounter.h"
#include "game/level/IPlayerController.h"
#include "game/level/ISkinController.h"
#include "game/level/ITutorialController.h"
#include "game/level/LevelLayers.h"
#include "game/level/TrampolineConfig.h"
#include "game/level/TrampolineJumpCounter.h"

namespace Movra::GameCore::Gameplay {

namespace {

// The level's triggers and components found below its root, in tree order.
struct FoundPieces {
    DeathTrigger* death = nullptr;
    FinishTrigger* finish = nullptr;
    std::vector<BaseLevelComponent*> components;
};

// Validate and CheckAuthoring both search through here, so what the first fills in is what the
// second expects. A level with several death or finish triggers yields just one of each.
FoundPieces FindPieces(const Engine::GameObject& root) {
    FoundPieces found;
    found.death = root.GetComponentInChildren<DeathTrigger>(true);
    found.finish = root.GetComponentInChildren<FinishTrigger>(true);
    found.components = root.GetComponentsInChildren<BaseLevelComponent>(true);
    return found;
}

struct Bounds {
    // Starts inside out, so the first point added sets both corners. An empty Bounds must not be
    // added to another, as its extreme corners would stretch the target over the whole float
    // range.
    Engine::Vector3 min{std::numeric_limits<float>::max()};
    Engine::Vector3 max{std::numeric_limits<float>::lowest()};
    void Add(const Engine::Vector3& p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    void Add(const Bounds& b) {
        Add(b.min);
        Add(b.max);
    }
};

// World bounds of a box collider (every corner, so turned boxes count whole).
Bounds WorldBounds(const Engine::BoxCollider& box) {
    Bounds b;
    const Engine::Transform* t = box.GetTransform();
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i pick the side on x, y and z, so 0 to 7 visit the eight corners. For
        // i = 5 this is (0.5, -0.5, 0.5), which a box of size (4, 1, 10) turns into (2, -0.5, 5)
        // from its centre.
        const Engine::Vector3 corner((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
        b.Add(t->TransformPoint(box.Center() + corner * box.Size()));
    }
    return b;
}

constexpr float kTolerance = 0.01f;        // metres
constexpr float kDeathZoneThickness = 2.0f;
constexpr float kDeathZoneDepth = 2.0f;    // its top below the lowest platform top
constexpr float kDeathZoneMargin = 20.0f;  // beyond the platforms on every side

// The course's rules: platforms are the static solid boxes of the level; the
// death zone is one trigger box under all of them; the finish point is the
// finish volume's near edge, beyond the start (courses run along +Z).
// A level trigger's volume: its one collider, a trigger box, on the trigger
// layer. Null, with the problem noted, when it has no such box.
const Engine::BoxCollider* TriggerBox(const Engine::GameObject& trigger, const char* what,
                                      std::vector<std::string>& problems) {
    const auto colliders = trigger.GetComponents<Engine::Collider>();
    // Two colliders, or one of another shape, leave box null, so a compound volume is refused
    // instead of being measured by one of its parts. A wrong layer is noted on its own and does
    // not keep the box from being returned, so its geometry still gets checked.
    const auto* box = colliders.size() == 1 ? dynamic_cast<const Engine::BoxCollider*>(colliders[0]) : nullptr;
    if (trigger.Layer() != Game::Level::LevelLayers::LevelTrigger)
        problems.push_back(fmt::format("the {} trigger must be on the \"LevelTrigger\" layer", what));
    if (box && box->IsTrigger()) return box;
    problems.push_back(fmt::format("the {} trigger must carry exactly one collider, a trigger box", what));
    return nullptr;
}

void CheckCourse(const CustomLevelView& view, std::vector<std::string>& problems) {
    Bounds course;
    bool anyPlatform = false;
    float lowestTop = std::numeric_limits<float>::max();
    for (const Engine::BoxCollider* box : view.GetGameObject()->GetComponentsInChildren<Engine::BoxCollider>(true)) {
        // A box under a rigidbody can move, so its authored place says nothing lasting about the
        // course; counting it would distort the extent and the lowest top.
        if (box->IsTrigger() || box->GetGameObject()->GetComponentInParent<Engine::Rigidbody>()) continue;
        const Bounds b = WorldBounds(*box);
        course.Add(b);
        lowestTop = std::min(lowestTop, b.max.y);
        anyPlatform = true;
    }
    if (const DeathTrigger* death = view.deathTrigger.Get()) {
        const Engine::BoxCollider* box = TriggerBox(*death->GetGameObject(), "death", problems);
        // Without a platform the course bounds are still inside out and lowestTop is the largest
        // float, so there is nothing to measure the zone against. With a lowest platform top at y
        // 1, the zone's top belongs at y -1 and, being 2 m thick, its bottom at about y -3.
        if (box && anyPlatform) {
            const Bounds b = WorldBounds(*box);
            if (std::abs((b.max.y - b.min.y) - kDeathZoneThickness) > kTolerance)
                problems.push_back(fmt::format("the death zone is {:.2f} m thick, not 2 m", b.max.y - b.min.y));
            if (std::abs(b.max.y - (lowestTop - kDeathZoneDepth)) > kTolerance)
                problems.push_back(fmt::format("the death zone's top is at y {:.2f}, not 2 m below the lowest platform top ({:.2f})",
                                               b.max.y, lowestTop));
            // The margin is a minimum with no tolerance: platforms from x -5 to 5 need a zone from
            // -25 or lower to 25 or higher. Height is left to the two checks before.
            if (b.min.x > course.min.x - kDeathZoneMargin || b.max.x < course.max.x + kDeathZoneMargin ||
                b.min.z > course.min.z - kDeathZoneMargin || b.max.z < course.max.z + kDeathZoneMargin)
                problems.push_back("the death zone must reach 20 m beyond the platforms on every side");
        }
    }
    if (!anyPlatform) problems.push_back("the level has no platform (a static solid box)");

    const FinishTrigger* finish = view.finishTrigger.Get();
    const Engine::GameObject* finishPoint = view.finishPoint.Get();
    if (finish) {
        const Engine::BoxCollider* box = TriggerBox(*finish->GetGameObject(), "finish", problems);
        // The smallest world z is the edge a hero running along +Z meets first, hence the
        // comparison with min.z.
        if (box && finishPoint &&
                 std::abs(WorldBounds(*box).min.z - finishPoint->GetTransform()->Position().z) > kTolerance)
            problems.push_back(fmt::format("the finish point (z {:.2f}) must be the finish volume's near edge (z {:.2f})",
                                           finishPoint->GetTransform()->Position().z, WorldBounds(*box).min.z));
    }
    // Needs only the two points, so it runs even without a finish trigger. An equal z is a problem
    // too.
    if (finishPoint && view.startPlayerPoint &&
        finishPoint->GetTransform()->Position().z <= view.startPlayerPoint->GetTransform()->Position().z)
        problems.push_back("the course runs along +Z: the finish point must lie beyond the start point");
}

std::string Describe(const Engine::Component* component) {
    return component ? fmt::format("'{}'", component->GetGameObject()->Path()) : "none";
}

}  // namespace

// These services are optional: one that does not resolve stays null, and the methods below test
// for it before use.
void CustomLevelView::Inject(Engine::DI::Container& container) {
    using ::Modules::Core::Modules::Scripts::Model::GameData::GameDataModel;
    gameDataModel = container.TryResolve<GameDataModel>();
    inputController = container.TryResolve<Game::Input::GameInputController>();
    levelResult = container.TryResolve<ILevelResult>();
    skinController = container.TryResolve<ISkinController>();
    abilityController = container.TryResolve<IAbilityController>();
    trampolineConfig = container.TryResolve<Test::TrampolineConfig>();
    gameConfig = container.TryResolve<Main::CustomGameConfig>();
    tutorialController = container.TryResolve<ITutorialController>();
}

void CustomLevelView::Initialize(std::shared_ptr<LevelConfig> config) {
    Game::Level::LevelLayers::Apply();
    // Made from the instance id, so killing the delayed call by this id leaves other levels' calls
    // alone. An id that is still empty means Initialize has not run and there is nothing to kill.
    if (m_delayId.empty()) m_delayId = fmt::format("CustomLevelView#{}", InstanceId());
    // Has to come before UpdateSkin below: LevelSkins looks the level up in the data model to find
    // the start point for the hero.
    if (gameDataModel) gameDataModel->CustomLevelView = Engine::Ref<Engine::Component>(this);
    LevelInfo::Initialize(std::move(config));
    for (auto& component : levelComponents)
        if (BaseLevelComponent* c = component.Get()) c->Initialize();
    TrampolineJumpCounter::JumpCount = 0;
    // A level without coins pays none (the count would be the last level's).
    Coins::LevelCoinsCounter::Set(0);
    SetAbility(EAbilityType::None);
    // The skin is updated before the hero is asked for, since the update may bring a new one. Its
    // physics stay off until StartLevel, so it does not fall or touch triggers that nobody listens
    // to yet.
    if (skinController) skinController->UpdateSkin();
    if (IPlayerController* hero = skinController ? skinController->GetPlayerController() : nullptr)
        hero->EnablePhysics(false);
    // The object follows the same setting that TryStartTrampolineBehaviour tests, so a finale that
    // will not be played is not shown either.
    if (TrampolineAbility* finale = trampolineAbility.Get()) finale->GetGameObject()->SetActive(TrampolineEnabled());
    if (Engine::Assets* assets = Engine::Assets::Current()) assets->UnloadUnusedAssets();
}

void CustomLevelView::PrepareLevel() {
    SetInput(true);
    ArmDeathAndFinish();
    if (levelResult) {
        // Once each, however often the level is started (a revive starts it again).
        levelResult->OnLevelRestartEvent().Remove(this, &CustomLevelView::ProcessLevelRestart);
        levelResult->OnLevelRestartEvent().Add(this, &CustomLevelView::ProcessLevelRestart);
        levelResult->OnLevelFailEvent().Remove(this, &CustomLevelView::ProcessLevelFailed);
        levelResult->OnLevelFailEvent().Add(this, &CustomLevelView::ProcessLevelFailed);
    }
}

void CustomLevelView::StartLevel() {
    // Triggers are armed before physics goes on, so the hero's first contact already has a
    // listener.
    PrepareLevel();
    if (tutorialController) tutorialController->StartTutorial();
    if (IPlayerController* hero = skinController ? skinController->GetPlayerController() : nullptr)
        hero->EnablePhysics(true);
}

void CustomLevelView::ArmDeathAndFinish() {
    if (DeathTrigger* death = deathTrigger.Get()) {
        // Removed before being added, because a revive arms the triggers and starting the level
        // arms them again; two subscriptions would report the same fall twice.
        death->OnTriggered.Remove(this, &CustomLevelView::ProcessLoseLevel);
        death->OnTriggered.Add(this, &CustomLevelView::ProcessLoseLevel);
    }
    if (FinishTrigger* finish = finishTrigger.Get()) {
        finish->OnTriggered.Remove(this, &CustomLevelView::ProcessFinishTrigger);
        finish->OnTriggered.Add(this, &CustomLevelView::ProcessFinishTrigger);
    }
}

// Drops the death handlers of both phases, before and after the finish, so a caller need not know
// which one is active. The finale's own events are not covered; ProcessLevelRestart and
// DeInitialize remove those themselves.
void CustomLevelView::DisarmAll() {
    if (DeathTrigger* death = deathTrigger.Get()) {
        death->OnTriggered.Remove(this, &CustomLevelView::ProcessLoseLevel);
        death->OnTriggered.Remove(this, &CustomLevelView::ProcessDeathTriggerAfterFinish);
    }
    if (FinishTrigger* finish = finishTrigger.Get()) finish->OnTriggered.Remove(this, &CustomLevelView::ProcessFinishTrigger);
    if (levelResult) {
        levelResult->OnLevelRestartEvent().Remove(this, &CustomLevelView::ProcessLevelRestart);
        levelResult->OnLevelFailEvent().Remove(this, &CustomLevelView::ProcessLevelFailed);
    }
    UnsubscribeFromHero();
}

void CustomLevelView::ProcessLoseLevel() {
    // Disarmed before the fail is reported, so a fail event raised in response does not come back
    // through ProcessLevelFailed.
    DisarmAll();
    SetInput(false);
    if (levelResult) levelResult->OnLevelFail();
}

// A fail raised by someone else while playing (the hero pushed off): the
// level is lost, so neither the finish nor the death volume may report again.
void CustomLevelView::ProcessLevelFailed() {
    DisarmAll();
    SetInput(false);
}

void CustomLevelView::ProcessFinishTrigger() {
    DisarmAll();
    IPlayerController* hero = skinController ? skinController->GetPlayerController() : nullptr;
    // A missing hero is treated like one that has landed, since no later contact could arrive to
    // complete the level.
    if (!hero || hero->IsCollision()) {
        if (hero && StabilizeAfterFinish()) hero->StabilizeAfterFinish();
        Engine::Log::Info("PlayerCollisionSomethingOnFinish!!");
        CompleteLevel();
        return;
    }
    // Airborne over the finish: the next contact or a fall decides.
    hero->SubscribeOnCollision(this, &CustomLevelView::ProcessPlayerCollisionAfterFinishTrigger);
    m_subscribedHero = hero;
    // The interface pointer cannot tell whether its object still exists, so a reference to the
    // same hero as a component is kept beside it. UnsubscribeFromHero uses the pointer only while
    // that reference holds.
    m_subscribedHeroComponent = Engine::Ref<Engine::Component>(dynamic_cast<Engine::Component*>(hero));
    // From here on the death volume means a win: a hero that crossed the finish in the air and
    // then falls has still finished, so this handler completes the level where ProcessLoseLevel
    // would fail it.
    if (DeathTrigger* death = deathTrigger.Get())
        death->OnTriggered.Add(this, &CustomLevelView::ProcessDeathTriggerAfterFinish);
}

void CustomLevelView::ProcessPlayerCollisionAfterFinishTrigger(bool isCollision) {
    // The event also reports the loss of contact, which decides nothing; the wait goes on until
    // something is touched.
    if (!isCollision) return;
    Engine::Log::Info("CollisionAfterFinishTrigger!!");
    // Both waiting handlers go before the level completes, so a hero that lands and then slides
    // into the death volume does not complete it a second time.
    if (DeathTrigger* death = deathTrigger.Get())
        death->OnTriggered.Remove(this, &CustomLevelView::ProcessDeathTriggerAfterFinish);
    UnsubscribeFromHero();
    CompleteLevel();
    if (StabilizeAfterFinish())
        if (IPlayerController* hero = skinController ? skinController->GetPlayerController() : nullptr)
            hero->StabilizeAfterFinish();
}

void CustomLevelView::ProcessDeathTriggerAfterFinish() {
    if (DeathTrigger* death = deathTrigger.Get())
        death->OnTriggered.Remove(this, &CustomLevelView::ProcessDeathTriggerAfterFinish);
    Engine::Log::Info("DeathTriggerAfterFinishTrigger!!");
    UnsubscribeFromHero();
    CompleteLevel();
}

void CustomLevelView::UnsubscribeFromHero() {
    if (m_subscribedHero && m_subscribedHeroComponent)
        m_subscribedHero->UnubscribeOnCollision(this, &CustomLevelView::ProcessPlayerCollisionAfterFinishTrigger);
    m_subscribedHero = nullptr;
    m_subscribedHeroComponent = nullptr;
}

void CustomLevelView::CompleteLevel() {
    Engine::Log::Info("StartCompleteLevel!!");
    // Once the finale has started the result is held back, and FinishWithJumps reports it when the
    // finale ends. On the direct way the jump count stays at the zero set by Initialize.
    if (TryStartTrampolineBehaviour()) return;
    Engine::Log::Info("NoTrampolineOnFinishLevel!!");
    SetInput(false);
    if (levelResult) levelResult->OnLevelComplete();
}

bool CustomLevelView::TryStartTrampolineBehaviour() {
    TrampolineAbility* finale = trampolineAbility.Get();
    // The refusals come before the first side effect, so on false CompleteLevel can carry on as if
    // nothing had been tried.
    if (!finale || !TrampolineEnabled()) return false;
    IPlayerController* hero = skinController ? skinController->GetPlayerController() : nullptr;
    if (!hero) return false;
    SetInput(false);
    SetAbility(EAbilityType::Trampoline);
    // Without a bound config a default-constructed one supplies the delay, so the fallback value
    // stays defined in one place.
    const float delay = trampolineConfig ? trampolineConfig->PreparePlayerDelay() : Test::TrampolineConfig{}.PreparePlayerDelay();
    // The finale may be gone when the delay ends, so it is held by reference and tested again. The
    // view itself is captured as a plain pointer, which holds only because DeInitialize and
    // OnDestroy kill the call by the id set on it.
    Engine::Ref<TrampolineAbility> finaleRef(finale);
    Engine::DelayedCall(delay, [this, finaleRef] {
        // Cancelled with the level view; the hero is asked for again (a revive re-creates it).
        IPlayerController* current = skinController ? skinController->GetPlayerController() : nullptr;
        TrampolineAbility* f = finaleRef.Get();
        if (!current || !f) return;
        Engine::GameObject* start = f->PlayerStartPoint();
        // A finale without a start point uses its own position.
        current->PrepareTrampoline(start ? start->GetTransform()->Position() : f->GetTransform()->Position());
    }).SetId(m_delayId);
    // Subscribed before Activate, so an outcome raised during activation is not missed.
    finale->OnFail.Add(this, &CustomLevelView::ProcessFailTrampoline);
    finale->OnComplete.Add(this, &CustomLevelView::ProcessCompleteTrampoline);
    finale->Activate();
    return true;
}

void CustomLevelView::ProcessFailTrampoline(int32_t jumpCount) {
    if (TrampolineAbility* finale = trampolineAbility.Get())
        finale->OnFail.Remove(this, &CustomLevelView::ProcessFailTrampoline);
    Engine::Log::Info("TrampolineFail!!");
    FinishWithJumps(jumpCount);
}

void CustomLevelView::ProcessCompleteTrampoline(int32_t jumpCount) {
    Engine::Log::Info("TrampolineComplete!!");
    if (TrampolineAbility* finale = trampolineAbility.Get())
        finale->OnComplete.Remove(this, &CustomLevelView::ProcessCompleteTrampoline);
    FinishWithJumps(jumpCount);
}

void CustomLevelView::FinishWithJumps(int32_t jumpCount) {
    // Stored before the completion is reported, since LevelMoneyProfitSource reads this counter
    // and a listener may ask for the figures at once.
    TrampolineJumpCounter::JumpCount = jumpCount;
    SetInput(false);
    if (levelResult) levelResult->OnLevelComplete();
}

void CustomLevelView::ProcessLevelRestart() {
    if (TrampolineAbility* finale = trampolineAbility.Get()) {
        finale->OnFail.Remove(this, &CustomLevelView::ProcessFailTrampoline);
        finale->OnComplete.Remove(this, &CustomLevelView::ProcessCompleteTrampoline);
    }
    DisarmAll();
}

void CustomLevelView::ReviveLevel() {
    // The pieces are restored before the triggers are armed again. Input and the result's events,
    // dropped when the level was lost, come back only with the next PrepareLevel.
    for (auto& component : levelComponents)
        if (BaseLevelComponent* c = component.Get()) c->Revive();
    ArmDeathAndFinish();
}

void CustomLevelView::DeInitialize() {
    LevelInfo::DeInitialize();
    // A hidden level is no longer the one shown: a state asking for it gets none.
    if (gameDataModel && gameDataModel->CustomLevelView.Get() == this) gameDataModel->CustomLevelView = Engine::Ref<Engine::Component>();
    DisarmAll();
    if (TrampolineAbility* finale = trampolineAbility.Get()) {
        finale->OnFail.Remove(this, &CustomLevelView::ProcessFailTrampoline);
        finale->OnComplete.Remove(this, &CustomLevelView::ProcessCompleteTrampoline);
    }
    // Takes back the Trampoline ability that a finale may have set, so it does not carry over into
    // the next level.
    SetAbility(EAbilityType::None);
    if (tutorialController) tutorialController->StopTutorial();
    for (auto& component : levelComponents)
        if (BaseLevelComponent* c = component.Get()) c->DeInitialize();
    // Keeps a trampoline preparation that is still waiting from moving the hero after the level is
    // hidden.
    if (!m_delayId.empty()) Engine::Tweens().Kill(m_delayId);
}

void CustomLevelView::OnDestroy() {
    // A level destroyed without being hidden still leaves nothing behind.
    DisarmAll();
    if (!m_delayId.empty()) Engine::Tweens().Kill(m_delayId);
}

void CustomLevelView::Validate() {
    FoundPieces found = FindPieces(*GetGameObject());
    deathTrigger = found.death;
    finishTrigger = found.finish;
    levelComponents.assign(found.components.begin(), found.components.end());
    // Each piece then fills its own lists, so one call on the level brings nested ones such as the
    // coins' up to date as well.
    for (BaseLevelComponent* c : found.components) c->Validate();
}

void CustomLevelView::CheckAuthoring(std::vector<std::string>& problems) const {
    FoundPieces found = FindPieces(*GetGameObject());
    // Compares identity, not presence: a level with no death trigger and an empty field passes.
    // The finish trigger is treated the same way.
    if (deathTrigger.Get() != found.death)
        problems.push_back(fmt::format("deathTrigger is {}, but the death trigger below the level is {}",
                                       Describe(deathTrigger.Get()), Describe(found.death)));
    if (finishTrigger.Get() != found.finish)
        problems.push_back(fmt::format("finishTrigger is {}, but the finish trigger below the level is {}",
                                       Describe(finishTrigger.Get()), Describe(found.finish)));
    std::vector<BaseLevelComponent*> authored;
    for (const auto& c : levelComponents) authored.push_back(c.Get());
    // Order counts as well as membership, because Initialize, Revive and DeInitialize walk the
    // list in the order it is stored.
    if (authored != found.components) {
        std::string a, f;
        for (auto* c : authored) a += (a.empty() ? "" : ", ") + Describe(c);
        for (auto* c : found.components) f += (f.empty() ? "" : ", ") + Describe(c);
        problems.push_back(fmt::format("levelComponents [{}] differ from the level components below the level [{}]", a, f));
    }
    if (!startPlayerPoint) problems.push_back("startPlayerPoint is not set");
    if (!finishPoint) problems.push_back("finishPoint is not set");
    CheckCourse(*this, problems);
}

void CustomLevelView::SetInput(bool enabled) {
    if (inputController) inputController->SetInputEnabled(enabled);
}

void CustomLevelView::SetAbility(EAbilityType type) {
    if (abilityController) abilityController->SetAbility(type);
}

// Without a config this is false, and so is TrampolineEnabled: the hero is not stabilised and no
// finale is played.
bool CustomLevelView::StabilizeAfterFinish() const { return gameConfig && gameConfig->StabilazePlayerAfterFinish(); }

bool CustomLevelView::TrampolineEnabled() const { return gameConfig && gameConfig->EnableTrampoline(); }

}  // namespace Movra::GameCore::Gameplay
