/*
 * Drives the hero from three sides: touch events, the per-frame Tick and the JumpStateChanged
 * event of CollisionCheckManager. A press picks a balance mode and zeroes the charge, holding adds
 * to the charge, and the release hands it to FlipController::TryFlip; one-shot landing handlers
 * then choose between standing up and the bridge pose. The paths meet in shared flags such as
 * flipStarted, airTime, characterInIdle and m_openOutPending, so a flag changed in one path alters
 * what the others do next. Inject has to run before Awake, which subscribes to the services it
 * finds. Deactivate undoes those subscriptions and sets m_deactivated, which the touch and tick
 * steps test first.
 */
#include "game/character/PlayerController.h"

#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/graphics/VirtualCamera.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "framework/gamecore/GameStateInterfaces.h"
#include "game/character/AbilityController.h"
#include "game/character/ActiveRagdoll.h"
#include "game/character/AnimationModule.h"
#include "game/character/FlipController.h"
#include "game/character/FlipSettings.h"
#include "game/character/FlipSettingsController.h"
#include "game/character/ILevelProgressController.h"
#include "game/character/AbilityObject.h"
#include "game/character/PhysicsModule.h"
#include "game/character/PlayerSettings.h"
#include "game/effects/IHapticQueue.h"
#include "game/input/GameInputController.h"

namespace Game::Character {

namespace {
const Engine::EnumDeclaration<EAbilityType> abilityTypes{
    {"None", EAbilityType::None}, {"Jetpack", EAbilityType::Jetpack}, {"Trampoline", EAbilityType::Trampoline}};
}  // namespace

// The strings are the names the fields are registered under, so they are kept apart from the C++
// names: renaming a member must leave its string alone, the spelling "flipControler" included.
RAGFLIP_COMPONENT(PlayerController, "Game.Character.PlayerController")
    .Field("activeRagdoll", &PlayerController::activeRagdoll)
    .Field("physicsModule", &PlayerController::physicsModule)
    .Field("animationModule", &PlayerController::animationModule)
    .Field("flipControler", &PlayerController::flipControler)
    .Field("collisionCheckManager", &PlayerController::collisionCheckManager)
    .Field("virtualCamera", &PlayerController::virtualCamera)
    .Field("testAbilityType", &PlayerController::testAbilityType);

using ActiveRagdoll::BALANCE_MODE;

// An unbound service leaves its pointer null, and the code below tests for that before use.
// PlayerSettings is the exception: it is assigned only when found, so a missing binding keeps
// whatever was set before.
void PlayerController::Inject(Engine::DI::Container& container) {
    inputController = container.TryResolve<Input::GameInputController>();
    flipSettingsController = container.TryResolve<FlipSettingsController>();
    levelController = container.TryResolve<ILevelProgressController>();
    abilityController = container.TryResolve<AbilityController>();
    levelResult = container.TryResolve<Movra::GameCore::Gameplay::ILevelResult>();
    if (auto settings = container.TryResolve<PlayerSettings>()) playerSettings = std::move(settings);
    hapticQueue = container.TryResolve<Effects::IHapticQueue>();
}

float PlayerController::DeltaTime() { return Engine::Time::deltaTime; }

// The first source present wins: the settings chosen by SetSpecialAbility, then those on the
// FlipController, then a default object. The default is static so that the returned reference
// stays valid after the call.
const IFlipSettings& PlayerController::Settings() const {
    static const FlipSettings fresh;
    if (flipSettings) return *flipSettings;
    if (FlipController* flip = flipControler.Get(); flip && flip->flipSettings) return *flip->flipSettings;
    return fresh;
}

const PlayerSettings& PlayerController::Player() const {
    static const PlayerSettings fresh;
    if (playerSettings) return *playerSettings;
    if (ActiveRagdoll::ActiveRagdoll* rig = activeRagdoll.Get()) return rig->Settings();
    return fresh;
}

Engine::Animator* PlayerController::PhysicsAnimator() const {
    return activeRagdoll ? activeRagdoll->PhysicalAnimator() : nullptr;
}

// Without a rig or torso this falls back to the controller's own position, so Tick can always
// report progress; HipsTransform returns null in the same case and its caller has to check.
Engine::Vector3 PlayerController::HipsPosition() const {
    Engine::Rigidbody* torso = activeRagdoll ? activeRagdoll->PhysicalTorso() : nullptr;
    return torso ? torso->Position() : GetTransform()->Position();
}

Engine::Transform* PlayerController::HipsTransform() const {
    Engine::Rigidbody* torso = activeRagdoll ? activeRagdoll->PhysicalTorso() : nullptr;
    return torso ? torso->GetTransform() : nullptr;
}

bool PlayerController::IsCollision() const { return collisionCheckManager && collisionCheckManager->IsCollision(); }

void PlayerController::Awake() {
    // The chest is looked up by object name; if several bodies match, the last one is kept. With
    // no match m_chest stays empty and OpenOutStep measures the torso instead.
    if (ActiveRagdoll::ActiveRagdoll* rig = activeRagdoll.Get())
        for (const auto& body : rig->Rigidbodies)
            if (body && body->GetGameObject()->Name() == "Chest") m_chest = body;
    AddTouchHandlers();
    if (CollisionCheckManager* checks = collisionCheckManager.Get()) {
        checks->SetIsActive(true);
        if (physicsModule) physicsModule->SetCollisionCheckManager(checks);
    }
    if (abilityController) {
        // The event reports later changes only, so the current ability is applied by hand right
        // after subscribing.
        abilityController->OnAbilityChanged.Add(this, &PlayerController::SetSpecialAbility);
        SetSpecialAbility(abilityController->CurrentAbility());
    } else {
        SetSpecialAbility(EAbilityType::None);
    }
    // Only a level that reports results can restart; without one there is nothing to hear.
    if (levelResult) m_restart = levelResult->OnLevelRestartEvent().Add(this, [this] { canFail = false; });
}

void PlayerController::OnDestroy() { Deactivate(); }

// Runs once, whether called directly or through OnDestroy. The flag goes up first so that nothing
// called from here can subscribe again, and the handlers come off before the service pointers are
// reset, because removing them needs those pointers.
void PlayerController::Deactivate() {
    if (m_deactivated) return;
    m_deactivated = true;
    RemoveTouchHandlers();
    RemoveLandingHandlers();
    if (abilityController) abilityController->OnAbilityChanged.Remove(this, &PlayerController::SetSpecialAbility);
    m_restart.Disconnect();
    // The landing stabilisation carries no target, so KillTarget(this) does not reach it and it is
    // ended through its own handle.
    m_landingStabilization.Kill();
    Engine::Tweens().KillTarget(this);
    if (specialAbility) {
        specialAbility->Dispose();
        if (Engine::Transform* node = specialAbility->Transform()) if (Engine::World* world = Engine::World::Current()) world->Destroy(node->GetGameObject());
        specialAbility = nullptr;
    }
    for (Engine::TweenHandle& handle : m_delayed) handle.Kill();
    // The scope's services end with the scope, not with this object.
    inputController.reset();
    abilityController.reset();
    levelResult.reset();
    levelController.reset();
    hapticQueue.reset();
    flipSettingsController.reset();
}

// Reads the stored handles, so at most three actions are counted: the landing stabilisation and
// the two in m_delayed.
int PlayerController::PendingDelayedActions() const {
    int pending = m_landingStabilization.IsActive() ? 1 : 0;
    // The others carry this controller as their target; a kill that counts them would end them.
    for (const Engine::TweenHandle& handle : m_delayed) pending += handle.IsActive() ? 1 : 0;
    return pending;
}

// Removing first keeps each handler subscribed once however often this is called; a double
// subscription would charge twice per held frame.
void PlayerController::AddTouchHandlers() {
    RemoveTouchHandlers();
    if (!inputController || m_deactivated) return;
    inputController->OnTouchStarted.Add(this, &PlayerController::ProcessOnTouchStarted);
    inputController->OnTouchHeld.Add(this, &PlayerController::ProcessTouchHeld);
    inputController->OnTouchFinished.Add(this, &PlayerController::ProcessOnTouchFinished);
}

void PlayerController::RemoveTouchHandlers() {
    if (!inputController) return;
    inputController->OnTouchStarted.Remove(this, &PlayerController::ProcessOnTouchStarted);
    inputController->OnTouchHeld.Remove(this, &PlayerController::ProcessTouchHeld);
    inputController->OnTouchFinished.Remove(this, &PlayerController::ProcessOnTouchFinished);
}

// All three handlers are removed without asking which are subscribed, since that depends on how
// far the current jump or trampoline start has come.
void PlayerController::RemoveLandingHandlers() {
    CollisionCheckManager* checks = collisionCheckManager.Get();
    if (!checks) return;
    checks->JumpStateChanged.Remove(this, &PlayerController::ProcessJumpStateChangedAfterRealiseTouch);
    checks->JumpStateChanged.Remove(this, &PlayerController::ProcessTrampolineJumpStateChanged);
    checks->JumpStateChanged.Remove(this, &PlayerController::ProcessJumpStateChangedAfterSuccessFlip);
}

void PlayerController::SetInputEnabled(bool status) {
    if (inputController) inputController->SetInputEnabled(status);
    RemoveTouchHandlers();
    if (status) AddTouchHandlers();
}

// The old ability is disposed before its scene object is destroyed, and the pointer is cleared so
// that ProccessSuccessFlip cannot call into it.
void PlayerController::SetSpecialAbility(EAbilityType abilityType) {
    if (m_deactivated) return;
    if (specialAbility) {
        specialAbility->Dispose();
        if (Engine::Transform* node = specialAbility->Transform()) if (Engine::World* world = Engine::World::Current()) world->Destroy(node->GetGameObject());
        specialAbility = nullptr;
    }
    // The ability objects come with their spawner; until then only the settings change.
    if (!flipSettingsController) return;
    flipSettings = flipSettingsController->GetFlipSettings(abilityType);
    // The flip controller gets the same settings object, so the timings read here and the flip
    // itself follow one source. Without a settings controller the return above leaves both as they
    // were.
    if (FlipController* flip = flipControler.Get()) flip->flipSettings = flipSettings;
}

// Passes on real changes only, so callers may ask for the same mode repeatedly without switching
// it again.
void PlayerController::SetBalanceMode(BALANCE_MODE mode) {
    if (ActiveRagdoll::PhysicsModule* balance = physicsModule.Get(); balance && balance->BalanceMode() != mode)
        balance->SetBalanceMode(mode);
}

void PlayerController::RequestHeavyHaptic() {
    if (hapticQueue) hapticQueue->EnqueueHaptic(Effects::ImpactValue::ImpactHeavy);
}

// The order matters: the floor edge is handled first, then airTime grows before it is compared,
// and a flip ended by contact clears m_openOutPending before OpenOutStep could still open the
// body.
void PlayerController::Tick(float deltaTime) {
    CollisionCheckManager* checks = collisionCheckManager.Get();
    if (m_deactivated || !checks) return;
    // 1. Floor edge.
    if (checks->CanJump() != isOnFloor) {
        // isOnFloor holds the previous frame's answer, so this block runs only on the frame where
        // the feet gain or lose the floor. A press clears canStabilize, and while it is clear the
        // floor edge no longer changes balance or limb strength.
        isOnFloor = checks->CanJump();
        if (isOnFloor && flipControler) flipControler->ResetJumpCount();
        if (canStabilize) FloorChanged(isOnFloor);
    }
    // 2. Air time.
    if (flipStarted) airTime += deltaTime;
    // Contact in the first moments after take-off must not end the flip. With a threshold of 0.2,
    // contact at airTime 0.1 is ignored, while contact at 0.25 ends the flip and clears its timer.
    if (checks->IsCollision() && flipStarted && airTime >= Settings().AirTimeThreshold()) {
        airTime = 0.0f;
        flipStarted = false;
        m_openOutPending = false;
    }
    OpenOutStep(deltaTime);
    // 3. Rolling contact: something other than the feet touches.
    if (checks->IsCollision() && !checks->OnlyCanJumpCollision()) {
        // Leaving idle here makes OnTouchHeld try the magnet on the next held contact. holdTime is
        // above zero only during a press that has been held, so a body rolling without a finger
        // down keeps its pose.
        characterInIdle = false;
        if (holdTime > 0.0f && animationModule) animationModule->PlayRotateAnimation();
    }
    // 4. Progress.
    if (levelController) levelController->PlayerUpdatePosition(HipsPosition());
}

// Adds up the turn since the release, frame by frame. At -10 rad/s about X and a step of 0.02 s,
// each call adds about 11.5 degrees, so 250 degrees are reached on the 22nd call; spin the other
// way subtracts.
void PlayerController::OpenOutStep(float deltaTime) {
    if (!m_openOutPending) return;
    Engine::Rigidbody* torso = activeRagdoll ? activeRagdoll->PhysicalTorso() : nullptr;
    Engine::Rigidbody* chest = m_chest ? m_chest.Get() : torso;
    if (!torso || !chest) return;
    // Backflips turn about -X: counted that way round, on the chest (the hips lead the turn).
    m_flipDegrees += -chest->AngularVelocity().x * deltaTime * Engine::Math::Rad2Deg;
    // Both conditions are needed: a body that has turned far enough while still rising stays
    // tucked, keeps counting, and opens on the first step in which it falls.
    if (m_flipDegrees >= kOpenOutDegrees && torso->Velocity().y < 0.0f) {
        m_openOutPending = false;
        if (animationModule) animationModule->PlayLandingLegAnimation();
    }
}

// The balance mode changes even when there is no rig; only the limb strengths need one.
void PlayerController::FloorChanged(bool onFloor) {
    ActiveRagdoll::ActiveRagdoll* rig = activeRagdoll.Get();
    SetBalanceMode(onFloor ? BALANCE_MODE::STABILIZER_JOINT : BALANCE_MODE::MANUAL_TORQUE);
    if (!rig) return;
    struct Strength {
        const char* part;
        float onFloor, offFloor;
    };
    // Each row gives a part's scale on and off the floor. In the air the legs drop to 0.05 and the
    // head and neck to 0.1 of their strength, so they hang loosely; back on the floor all return
    // to 1.
    static constexpr Strength kStrengths[] = {{"Head Neck", 1.0f, 0.1f}, {"Right Leg", 1.0f, 0.05f}, {"Left Leg", 1.0f, 0.05f}};
    for (const Strength& s : kStrengths)
        if (ActiveRagdoll::BodyPart* part = rig->GetBodyPart(s.part)) part->SetStrengthScale(onFloor ? s.onFloor : s.offFloor);
}

// ---- touches -----------------------------------------------------------------

void PlayerController::ProcessOnTouchStarted(Input::TouchData data) {
    if (data.wasOverUI) return;
    OnTouchStarted(true);
}

void PlayerController::ProcessTouchHeld(Input::TouchData data) {
    if (data.wasOverUI) return;
    OnTouchHeld(DeltaTime());
}

void PlayerController::ProcessOnTouchFinished(Input::TouchData data) {
    if (data.wasOverUI) return;
    if (OnTouchFinished()) OnJumped.Invoke();
}

// Passing false keeps ProcessJumpStateChangedAfterSuccessFlip subscribed, so a forwarded press in
// mid-air does not cancel the landing haptic of the jump under way, as a real touch does.
void PlayerController::TouchStarted() { OnTouchStarted(false); }
void PlayerController::TouchHeld() { OnTouchHeld(DeltaTime()); }
void PlayerController::TouchFinished() { (void)OnTouchFinished(); }

// Landing handlers left from the previous release are dropped first; otherwise touching down
// during this press could start the idle or bridge pose over the crouch.
void PlayerController::OnTouchStarted(bool fullLandingReset) {
    if (m_deactivated) return;
    if (CollisionCheckManager* checks = collisionCheckManager.Get()) {
        checks->JumpStateChanged.Remove(this, &PlayerController::ProcessJumpStateChangedAfterRealiseTouch);
        checks->JumpStateChanged.Remove(this, &PlayerController::ProcessTrampolineJumpStateChanged);
        if (fullLandingReset)
            checks->JumpStateChanged.Remove(this, &PlayerController::ProcessJumpStateChangedAfterSuccessFlip);
    }
    // From here on, touches and landings choose the balance mode instead of the floor edge in
    // Tick.
    canStabilize = false;
    const bool canJump = collisionCheckManager && collisionCheckManager->CanJump();
    // On the feet the stabiliser holds the crouch (without it the tucking legs
    // drop the body); the balance lets go when the jump leaves the ground.
    if (canJump) SetBalanceMode(BALANCE_MODE::STABILIZER_JOINT);
    else SetBalanceMode(BALANCE_MODE::NONE);
    holdTime = 0.0f;
    accumulateForceTime = 0.0f;
    if (animationModule) animationModule->PlaySitAnimation(canJump && characterInIdle);
}

// holdTime counts every held frame, while the charge depends on AccumulateForceAfterMagneted. When
// that is off, every frame charges. When it is on, only contact frames do, and outside idle only
// those in which TryUseMagnet returns false: five contact frames of 0.02 s, two of them using the
// magnet, give a holdTime of 0.10 and a charge of 0.06.
void PlayerController::OnTouchHeld(float deltaTime) {
    CollisionCheckManager* checks = collisionCheckManager.Get();
    if (m_deactivated || !checks) return;
    const IFlipSettings& settings = Settings();
    holdTime += deltaTime;
    const bool afterMagnet = settings.AccumulateForceAfterMagneted();
    if (!afterMagnet) accumulateForceTime += deltaTime;
    if (checks->IsCollision()) {
        if (!characterInIdle) {
            const bool magneted = flipControler && flipControler->TryUseMagnet();
            if (!magneted && afterMagnet) accumulateForceTime += deltaTime;
        } else if (afterMagnet) {
            accumulateForceTime += deltaTime;
        }
    } else if (flipStarted && airTime >= settings.StartTimeForUseAirTorque() && flipControler) {
        // The flip controller receives the time since air torque became available, not the whole
        // air time: with a start time of 0.3 and an airTime of 0.5 it gets 0.2.
        flipControler->TryAirFlip(airTime - settings.StartTimeForUseAirTorque());
    }
}

// The balance is released before TryFlip so that the stabiliser does not hold the torso against
// the jump, and the charge is cleared only at the end because TryFlip reads it.
bool PlayerController::OnTouchFinished() {
    if (m_deactivated) return false;
    characterInIdle = false;
    SetBalanceMode(BALANCE_MODE::NONE);
    const bool jumped = flipControler && flipControler->TryFlip(accumulateForceTime);
    if (jumped) ProccessSuccessFlip();
    if (CollisionCheckManager* checks = collisionCheckManager.Get()) {
        checks->JumpStateChanged.Remove(this, &PlayerController::ProcessJumpStateChangedAfterRealiseTouch);
        // Subscribed even when the flip was refused, so a release in mid-air can still end in a
        // stand-up landing. It follows ProccessSuccessFlip, which has already called ResetCanJump.
        checks->JumpStateChanged.Add(this, &PlayerController::ProcessJumpStateChangedAfterRealiseTouch);
    }
    // Counts every release handled here; successFlipCount counts only those where TryFlip
    // succeeded.
    totalFlipCount += 1;
    if (animationModule) {
        if (!Settings().LandingOnLeg()) {
            animationModule->PlayLandingBridgeAnimation();
        } else if (jumped) {
            // Tucked until the flip has come round, then open for the feet.
            animationModule->PlayRotateAnimation();
            // OpenOutStep takes over from here and needs the angle to start at zero for this flip.
            m_openOutPending = true;
            m_flipDegrees = 0.0f;
        } else {
            animationModule->PlayLandingLegAnimation();
        }
    }
    holdTime = 0.0f;
    accumulateForceTime = 0.0f;
    return jumped;
}

// Starts the air timer that Tick and OnTouchHeld read, and withdraws jump readiness so that the
// landing handler waits for a new contact of the feet.
void PlayerController::ProccessSuccessFlip() {
    flipStarted = true;
    airTime = 0.0f;
    successFlipCount += 1;
    if (specialAbility) specialAbility->JumpStarted();
    if (CollisionCheckManager* checks = collisionCheckManager.Get()) checks->ResetCanJump();
    RequestHeavyHaptic();
    // Closes the stand-up landing until TimeAfterFlip has passed. With a value of 0.5, feet
    // touching at 0.3 s do not stabilise the hero, while a first touch at 0.7 s may.
    canLegLandingStabilize = false;
    if (CollisionCheckManager* checks = collisionCheckManager.Get()) {
        checks->JumpStateChanged.Remove(this, &PlayerController::ProcessJumpStateChangedAfterSuccessFlip);
        checks->JumpStateChanged.Add(this, &PlayerController::ProcessJumpStateChangedAfterSuccessFlip);
    }
    if (Settings().LandingOnLeg()) {
        // This controller's own: another hero's jump never cancels it.
        m_landingStabilization.Kill();
        // The delayed call holds a Ref rather than a bare this, and tests it before writing to the
        // controller.
        Engine::Ref<PlayerController> self(this);
        m_landingStabilization = Engine::Tweens()
                                     .DelayedCall(Player().TimeAfterFlip(),
                                                  [self] {
                                                      if (self) self->canLegLandingStabilize = true;
                                                  })
                                     .SetId("landing_stabilization");
    }
}

// Works once per jump: losing the floor is ignored and leaves the handler in place, and the first
// regained footing removes it and plays the haptic.
void PlayerController::ProcessJumpStateChangedAfterSuccessFlip(bool canJump) {
    if (!canJump) return;
    collisionCheckManager->JumpStateChanged.Remove(this, &PlayerController::ProcessJumpStateChangedAfterSuccessFlip);
    RequestHeavyHaptic();
}

// The first footing after a release uses up this handler, even when it comes too early to
// stabilise; the next chance comes with the next release.
void PlayerController::ProcessJumpStateChangedAfterRealiseTouch(bool canJump) {
    if (!canJump) return;
    collisionCheckManager->JumpStateChanged.Remove(this, &PlayerController::ProcessJumpStateChangedAfterRealiseTouch);
    if (!Settings().LandingOnLeg() || !canLegLandingStabilize) return;
    // The landing chooses the pose now, so a pending open-out must not replace it a few frames
    // later.
    m_openOutPending = false;
    if (TryActiveLandingLegStabilization()) {
        characterInIdle = true;
        if (animationModule) animationModule->PlayIdle();
    } else if (animationModule) {
        animationModule->PlayLandingBridgeAnimation();
    }
}

// Compares the torso's up axis with world up. With a limit of 30, a tilt of 30 still passes and 31
// fails; a failure changes nothing, and the caller plays the bridge pose instead.
bool PlayerController::TryActiveLandingLegStabilization() {
    Engine::Rigidbody* torso = activeRagdoll ? activeRagdoll->PhysicalTorso() : nullptr;
    if (!torso) return false;
    const float angle = Engine::Angle(torso->Rotation() * Engine::Vector3(0, 1, 0), Engine::Vector3(0, 1, 0));
    if (Settings().AngleForStibilize() < angle) return false;
    // The remaining spin is removed before the upright torque takes over, so the torque has only
    // the tilt to correct.
    activeRagdoll->ResetVelocities();
    SetBalanceMode(BALANCE_MODE::UPRIGHT_TORQUE);
    return true;
}

// ---- level calls ----------------------------------------------------------------

void PlayerController::Push(const Engine::Vector3& pushForce, Engine::ForceMode forceMode) {
    if (m_deactivated) return;
    // The restart handler added in Awake clears canFail, so a push after a restart still throws
    // the body but no longer reports a failure.
    if (canFail && levelResult) levelResult->OnLevelFail();
    if (inputController) inputController->SetInputEnabled(false);
    RemoveTouchHandlers();
    if (activeRagdoll) activeRagdoll->Push(pushForce, forceMode);
    Engine::Ref<PlayerController> self(this);
    // The call carries this controller as its target, so Deactivate also ends a call whose handle
    // a second push has overwritten.
    m_delayed[0] = Engine::Tweens()
                       .DelayedCall(kKillDelay,
                                    [self] {
                                        if (self) self->Kill();
                                    })
                       .SetTarget(this);
}

// Only detaches the camera, which stops following and looking at the hero; the body and this
// controller stay as they are.
void PlayerController::Kill() {
    if (Engine::VirtualCamera* camera = virtualCamera.Get()) {
        camera->follow = nullptr;
        camera->lookAt = nullptr;
    }
}

// Sets the hero upright at the start point and waits for the feet to report a jump-ready contact;
// ProcessTrampolineJumpStateChanged then ends this phase.
void PlayerController::PrepareTrampoline(const Engine::Vector3& startPosition) {
    if (m_deactivated) return;
    characterInIdle = true;
    if (animationModule) animationModule->PlayIdle();
    if (Engine::Transform* hips = HipsTransform()) hips->SetPosition(startPosition);
    // UPRIGHT_TORQUE is chosen below, and near upright it would hold the whole body still on ready
    // feet; this switch turns that off until the landing turns it on again.
    if (physicsModule) physicsModule->SetCanResetVelocities(false);
    Engine::Ref<PlayerController> self(this);
    m_delayed[1] = Engine::Tweens()
                       .DelayedCall(
                           0.25f,
                           [self] {
                               if (self && self->animationModule) self->animationModule->PlayIdle();
                           },
                           true)
                       .SetTarget(this);
    if (activeRagdoll) {
        // Velocities are cleared after the hips have been moved, so the hero does not carry its
        // earlier motion to the new place.
        activeRagdoll->ResetVelocities();
        activeRagdoll->ResetTorsoRotation();
    }
    SetBalanceMode(BALANCE_MODE::UPRIGHT_TORQUE);
    if (CollisionCheckManager* checks = collisionCheckManager.Get()) {
        checks->JumpStateChanged.Remove(this, &PlayerController::ProcessTrampolineJumpStateChanged);
        checks->JumpStateChanged.Add(this, &PlayerController::ProcessTrampolineJumpStateChanged);
    }
}

void PlayerController::ProcessTrampolineJumpStateChanged(bool canJump) {
    if (!canJump) return;
    // Ends everything that targets this controller: the repeated idle and also a camera release
    // still pending from Push. The landing stabilisation has no target and runs on.
    Engine::Tweens().KillTarget(this);
    collisionCheckManager->JumpStateChanged.Remove(this, &PlayerController::ProcessTrampolineJumpStateChanged);
    if (inputController) inputController->SetInputEnabled(true);
    if (activeRagdoll) activeRagdoll->ResetVelocities();
    if (physicsModule) physicsModule->SetCanResetVelocities(true);
}

// Removing the landing handler and the pending open-out leaves nothing that would replace the idle
// pose on the next contact, and a holdTime of zero keeps Tick from starting the rotate pose.
void PlayerController::StabilizeAfterFinish() {
    holdTime = 0.0f;
    if (CollisionCheckManager* checks = collisionCheckManager.Get())
        checks->JumpStateChanged.Remove(this, &PlayerController::ProcessJumpStateChangedAfterRealiseTouch);
    characterInIdle = true;
    m_openOutPending = false;
    if (animationModule) animationModule->PlayIdle();
    if (activeRagdoll) activeRagdoll->ResetVelocities();
    SetBalanceMode(BALANCE_MODE::UPRIGHT_TORQUE);
}

void PlayerController::EnablePhysics(bool enable) {
    if (activeRagdoll) activeRagdoll->EnablePhysic(enable);
}

// Without a collision manager the action is dropped and an empty connection comes back; otherwise
// the caller needs the returned connection to unsubscribe.
Engine::Connection PlayerController::SubscribeOnCollision(std::function<void(bool)> action) {
    CollisionCheckManager* checks = collisionCheckManager.Get();
    if (!checks) return {};
    return checks->CollisionStateChanged.Add(std::move(action));
}

}  // namespace Game::Character
