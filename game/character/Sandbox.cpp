/*
 * Runs a practice level around one hero: buttons change the skin or push the hero, and a fail
 * leads to a respawn after a delay. With autoplay on, Update first lays out the UI and builds a
 * timed list of touches on those buttons and on open ground. After that each Update samples the
 * hero during the window planned for each tap and jump, and once the list has run out Finish
 * reports the figures and quits the loop. The plans made in BuildScript are what the scripting and
 * the measuring share.
 */
#include "game/character/Sandbox.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/core/RunReport.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/di/Container.h"
#include "engine/graphics/VirtualCamera.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Haptics.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/LayoutPass.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "framework/data/GameDataModel.h"
#include "game/character/ActiveRagdoll.h"
#include "game/character/CollisionCheckManager.h"
#include "game/character/FlipSettings.h"
#include "game/character/PhysicsModule.h"
#include "game/character/PlayerController.h"
#include "game/character/SandboxLevelResult.h"
#include "game/character/SkinController.h"
#include "game/meta/Shop/ShopConfig.h"
#include "game/meta/Shop/ShopData.h"

namespace Game::Character {

RAGFLIP_COMPONENT(Sandbox, "Game.Character.Sandbox")
    .Field("startPoint", &Sandbox::startPoint)
    .Field("skinButton", &Sandbox::skinButton)
    .Field("pushButton", &Sandbox::pushButton)
    .Field("pushForce", &Sandbox::pushForce)
    .Field("respawnDelay", &Sandbox::respawnDelay).NonNegative();

namespace {

using Shop::Data::CategoryType;

constexpr double kSettle = 1.0;        // a new hero stands this long before the first touch
constexpr double kAfterSpawn = 1.0;    // before a jump on a remade hero
constexpr double kJumpWindow = 1.8;    // after the release: flight, landing, standing up
constexpr double kTap = 0.05;          // a button tap's hold
constexpr double kAirDelay = 0.25;     // the touch in the air starts this long after the release
constexpr float kAirHold = 0.8f;       // a hold in the air, past StartTimeForUseAirTorque
constexpr float kLyingHipsHeight = 0.3f;
constexpr float kStandingHipsHeight = 0.7f;
constexpr float kUprightTilt = 20.0f;

double Round(double v, double perUnit) { return std::round(v * perUnit) / perUnit; }
nlohmann::json Position(const Engine::Vector3& p) { return {Round(p.x, 100), Round(p.y, 100), Round(p.z, 100)}; }

}  // namespace

// Start insists on the skins alone; the other services are tested for null where they are used.
// The haptics stay null unless the bound ones are RumbleHaptics, and the impulse figures are then
// 0.
void Sandbox::Inject(Engine::DI::Container& container) {
    m_skins = container.TryResolve<SkinModule::SkinController>();
    m_shop = container.TryResolve<Shop::Data::ShopData>();
    m_shopConfig = container.TryResolve<Shop::Data::ShopConfig>();
    m_result = container.TryResolve<SandboxLevelResult>();
    m_gameData = container.TryResolve<Modules::Core::Modules::Scripts::Model::GameData::GameDataModel>();
    m_flipSettings = container.TryResolve<FlipSettings>();
    m_report = container.TryResolve<Engine::RunReport>();
    m_haptics = std::dynamic_pointer_cast<Engine::Platform::RumbleHaptics>(container.TryResolve<Engine::Platform::IHaptics>());
    if (auto autoplay = container.TryResolve<bool>("Autoplay")) m_autoplay = *autoplay;
}

void Sandbox::Start() {
    if (!m_skins) {
        Engine::Log::Error("The sandbox needs the hero's bindings (HeroInstaller) in its scene context");
        return;
    }
    if (m_gameData) m_gameData->CustomLevelView = this;
    m_skinChanged = m_skins->SkinChanged.Add(this, [this](SkinModule::SkinView* skin) { OnSkinChanged(skin); });
    if (m_result) m_fail = m_result->OnLevelFailEvent().Add(this, [this] { OnFail(); });
    if (skinButton) m_skinClick = skinButton->onClick.Add(this, [this] { NextSkin(); });
    if (pushButton) m_pushClick = pushButton->onClick.Add(this, [this] { PushHero(); });
    // Comes after the subscriptions, so that a skin change raised by this first spawn reaches
    // OnSkinChanged and is listed with the rest.
    Respawn();
}

// Kills the delayed respawns, which OnFail tags with this object. CustomLevelView is cleared only
// while it still names this sandbox, so another one that has registered since keeps its place.
void Sandbox::OnDestroy() {
    Engine::Tweens().KillTarget(this);
    if (m_gameData && m_gameData->CustomLevelView.Get() == this) m_gameData->CustomLevelView = nullptr;
}

void Sandbox::Respawn() {
    m_skins->UpdateSkin();
    // Asked for after UpdateSkin, so that input is enabled on the hero which that call leaves in
    // place.
    if (PlayerController* player = m_skins->GetPlayerController()) player->SetInputEnabled(true);
}

// Each fail queues a respawn of its own. The callback also tests a Ref, so it does nothing once
// the sandbox is gone.
void Sandbox::OnFail() {
    Engine::Ref<Sandbox> self(this);
    Engine::Tweens()
        .DelayedCall(respawnDelay,
                     [self] {
                         if (self) self->Respawn();
                     })
        .SetTarget(this);
}

void Sandbox::OnSkinChanged(SkinModule::SkinView* skin) {
    const std::string id = m_shop ? m_shop->EquippedItem(CategoryType::Character) : std::string();
    m_spawns.push_back({{"t", Round(Engine::Time::time, 100)},
                        {"skin", id},
                        {"position", Position(skin->GetTransform()->Position())}});
}

// Equips the item after the equipped one and wraps at the end: of three items, index 1 leads to 2
// and index 2 to 0. An equipped id that is not in the list leads to index 0.
void Sandbox::NextSkin() {
    if (!m_shop || !m_shopConfig) return;
    const auto& items = m_shopConfig->GetItems(CategoryType::Character);
    if (items.empty()) return;
    const std::string equipped = m_shop->EquippedItem(CategoryType::Character);
    size_t next = 0;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] && items[i]->itemId == equipped) next = (i + 1) % items.size();
    if (items[next]) m_shop->TryUnlockAndEquip(CategoryType::Character, items[next]->itemId, false);
}

// The fails are read on both sides of Push, so the record holds just those reported during the
// call. It keeps the camera too, because Measure watches for its release in later frames, when the
// hero may already have been replaced.
void Sandbox::PushHero() {
    PlayerController* player = m_skins ? m_skins->GetPlayerController() : nullptr;
    if (!player) return;
    const int before = m_result ? m_result->fails : 0;
    player->Push(pushForce, Engine::ForceMode::VelocityChange);
    PushRecord record;
    record.at = Engine::Time::time;
    record.fails = (m_result ? m_result->fails : 0) - before;
    record.camera = player->virtualCamera;
    m_pushLog.push_back(record);
}

Engine::Vector2 Sandbox::ScreenCentre(const Engine::UI::Button* button) const {
    const auto* rect = button ? button->GetGameObject()->GetComponent<Engine::UI::RectTransform>() : nullptr;
    if (!rect) return {0.0f, 0.0f};
    const Engine::Rect r = rect->ScreenRect();
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

// Lays the touches on one clock, t, in seconds of script time, and notes beside them what Measure
// is to watch. The button taps fall at 1.0, 1.6 and 2.2 s. With a respawn delay of 1 s the first
// jump is pressed at 4.3, released at 4.35 and pushed away at 6.15, and the next press comes at
// 8.25. With no loop m_script stays null, and Update tries again next frame.
void Sandbox::BuildScript() {
    Engine::FrameLoop* loop = Engine::World::Current() ? &Engine::World::Current()->Loop() : Engine::FrameLoop::Current();
    if (!loop) return;
    m_script = std::make_unique<Engine::Input::ScriptedTouches>(*loop);
    const Engine::Vector2 field{270.0f, 420.0f};  // open ground: no UI there
    const Engine::Vector2 skin = ScreenCentre(skinButton.Get());
    const Engine::Vector2 push = ScreenCentre(pushButton.Get());
    double t = kSettle;
    // Two skins and a push on fresh heroes: none of them reaches the hero.
    for (const char* button : {"Skin", "Skin", "Push"}) {
        const bool isSkin = std::string(button) == "Skin";
        m_script->Tap(t, isSkin ? skin : push, kTap);
        // The watch ends 0.5 s after the tap, short of the 0.6 s to the next one, so a tap is not
        // charged with another's effects.
        m_taps.push_back(TapPlan{t, button, t + 0.5});
        t += isSkin ? 0.6 : respawnDelay + kAfterSpawn + 0.1;
    }
    const float full = m_flipSettings ? m_flipSettings->ForceHoldTime() : 1.0f;
    // With a full hold of 1 s these are 0.05, 0.25, 0.5, 1 and 1.5 s, the last one past full
    // charge, then 0.5 s twice more with a second touch in the air.
    const std::vector<std::pair<float, Air>> plans = {{0.05f, Air::None},        {0.25f * full, Air::None},
                                                      {0.5f * full, Air::None},  {1.0f * full, Air::None},
                                                      {1.5f * full, Air::None},  {0.5f * full, Air::Release},
                                                      {0.5f * full, Air::Hold}};
    for (const auto& [hold, air] : plans) {
        m_script->Press(t, 0, field).Release(t + hold, 0);
        const double release = t + hold;
        if (air == Air::Release) m_script->Tap(release + kAirDelay, field, kTap);
        // The air hold runs from 0.25 to 1.05 s after the release, well inside the 1.8 s window.
        if (air == Air::Hold) m_script->Press(release + kAirDelay, 0, field).Release(release + kAirDelay + kAirHold, 0);
        JumpPlan plan{t, hold, air, release + kJumpWindow};
        m_jumps.push_back(std::move(plan));
        // Pushed away and made anew before the next.
        const double pushAt = release + kJumpWindow;
        m_script->Tap(pushAt, push, kTap);
        t = pushAt + respawnDelay + kAfterSpawn + 0.1;
        m_scriptEnd = pushAt + 0.6;  // the last push's camera release is in
    }
}

// Searched for on each call, because a respawn or a new skin may replace the rig and a kept
// pointer could outlive its body.
Engine::Rigidbody* Sandbox::Chest() const {
    PlayerController* player = m_skins ? m_skins->GetPlayerController() : nullptr;
    ActiveRagdoll::ActiveRagdoll* rig = player ? player->activeRagdoll.Get() : nullptr;
    if (!rig) return nullptr;
    for (const auto& body : rig->Rigidbodies)
        if (body && body->GetGameObject()->Name() == "Chest") return body.Get();
    return rig->PhysicalTorso();
}

float Sandbox::ChestTilt() const {
    Engine::Rigidbody* chest = Chest();
    return chest ? Engine::Angle(chest->Rotation() * Engine::Vector3(0, 1, 0), Engine::Vector3(0, 1, 0)) : 0.0f;
}

size_t Sandbox::HapticCount() const {
    // The records are capped; count what was played, not what is kept.
    return m_haptics ? m_haptics->Records().size() : 0;
}

void Sandbox::Update() {
    if (m_autoplay && !m_script && !m_done) {
        // The buttons' screen places come from the layout.
        Engine::UI::LayoutPass::Run();
        BuildScript();
    }
    if (!m_script || m_done) return;
    const double now = m_script->Elapsed();
    Measure(now);
    // Both tests are needed: m_scriptEnd lies past the last touch, which leaves Measure time to
    // see the last camera release.
    if (now >= m_scriptEnd && m_script->Finished()) Finish();
}

void Sandbox::Measure(double now) {
    PlayerController* player = m_skins->GetPlayerController();
    for (TapPlan& tap : m_taps) {
        // Between tap.at and tap.end the flags can only turn on, so an effect seen in a single
        // frame is kept. The frame that reaches the end is still sampled before the tap is closed.
        if (tap.recorded || now < tap.at) continue;
        if (player) {
            // A fresh hero: the first touch it takes clears canStabilize.
            tap.crouched = tap.crouched || !player->canStabilize;
            tap.charged = tap.charged || player->holdTime > 0.0f || player->accumulateForceTime > 0.0f;
            tap.jumped = tap.jumped || player->totalFlipCount > 0 || player->successFlipCount > 0;
        }
        if (now >= tap.end) tap.recorded = true;
    }
    for (PushRecord& push : m_pushLog) {
        Engine::VirtualCamera* camera = push.camera.Get();
        if (!push.releasedAt && camera && !camera->follow && !camera->lookAt) push.releasedAt = Engine::Time::time;
    }
    for (JumpPlan& jump : m_jumps) MeasureJump(jump, now);
}

// Follows one jump over many frames; filled figures mark it as closed. The first frame after the
// press takes the baselines, a rise in successFlipCount marks the launch, touchdown freezes travel
// and tilt, and the end of the window writes the entry. A frame without a hero or chest is skipped
// and the jump stays open.
void Sandbox::MeasureJump(JumpPlan& jump, double now) {
    if (!jump.figures.empty() || now < jump.press) return;
    PlayerController* player = m_skins->GetPlayerController();
    Engine::Rigidbody* chest = Chest();
    if (!player || !chest) return;
    Engine::Rigidbody* hips = player->activeRagdoll->PhysicalTorso();
    if (!jump.measuring) {
        jump.measuring = true;
        jump.jumpsAtPress = player->successFlipCount;
        jump.hapticsAtPress = HapticCount();
    }
    const float dt = Engine::Time::deltaTime;
    if (!jump.launched && player->successFlipCount > jump.jumpsAtPress) {
        jump.launched = true;
        jump.startY = hips->Position().y;
        jump.startZ = hips->Position().z;
    }
    if (jump.launched && !jump.down) {
        jump.apex = std::max(jump.apex, hips->Position().y - jump.startY);
        jump.flipDeg += -chest->AngularVelocity().x * dt * Engine::Math::Rad2Deg;
        // For a press at 4.3 s held 0.05 s, contact counts as a landing only after 4.65 s, so the
        // ground still touched at take-off is not taken for one.
        const bool airborne = now > jump.press + jump.hold + 0.3;
        CollisionCheckManager* checks = player->collisionCheckManager.Get();
        if (airborne && checks && (checks->CanJump() || hips->Position().y < kLyingHipsHeight)) {
            jump.down = true;
            jump.forward = hips->Position().z - jump.startZ;
            jump.landingTilt = ChestTilt();
        }
    }
    if (now < jump.end) return;
    // Judged now, at the end of the window, when the push tap is only just being pressed;
    // landingTilt is the tilt at touchdown instead.
    const bool upright = jump.down && ChestTilt() < kUprightTilt && hips->Position().y > kStandingHipsHeight;
    nlohmann::json entry = {{"hold_s", Round(jump.hold, 1000)},
                            {"jumped", jump.launched},
                            {"apex_m", Round(jump.apex, 100)},
                            {"forward_m", Round(jump.forward, 100)},
                            {"flip_deg", Round(jump.flipDeg, 1)},
                            {"landing_tilt_deg", Round(jump.landingTilt, 1)},
                            {"landed_upright", upright},
                            {"impulses", static_cast<int>(HapticCount() - jump.hapticsAtPress)}};
    if (jump.air == Air::Release) {
        entry["air"] = "release";
        // The take-off is itself one success: from a baseline of 2, a count of 3 is the plain jump
        // and 4 shows the jump in the air.
        entry["air_jumped"] = player->successFlipCount > jump.jumpsAtPress + 1;
    }
    if (jump.air == Air::Hold) {
        entry["air"] = "hold";
        entry["air_hold_s"] = Round(kAirHold, 1000);
    }
    jump.figures = std::move(entry);
}

void Sandbox::Finish() {
    m_done = true;
    nlohmann::json jumps = nlohmann::json::array();
    // A jump that was not closed still adds its empty entry, so places in the array match the
    // plan.
    for (const JumpPlan& jump : m_jumps) jumps.push_back(jump.figures);
    nlohmann::json taps = nlohmann::json::array();
    for (const TapPlan& tap : m_taps)
        taps.push_back({{"button", tap.button}, {"crouched", tap.crouched}, {"charged", tap.charged}, {"jumped", tap.jumped}});
    nlohmann::json pushes = nlohmann::json::array();
    // A kill_s of -1 means the camera was not seen released.
    for (const PushRecord& push : m_pushLog)
        pushes.push_back({{"t", Round(push.at, 100)},
                          {"fails_reported", push.fails},
                          {"kill_s", push.releasedAt ? Round(*push.releasedAt - push.at, 100) : -1.0},
                          {"camera_released", push.releasedAt.has_value()}});
    m_figures = {{"jumps", jumps}, {"spawns", m_spawns}, {"ui_taps", taps}, {"push", pushes}};
    if (m_result) m_figures["fails"] = m_result->fails;
    Engine::Log::Info("Sandbox: {}", m_figures.dump());
    if (m_report) m_report->Set("sandbox", m_figures);
    if (Engine::World* world = Engine::World::Current()) world->Loop().Quit();
}

}  // namespace Game::Character
