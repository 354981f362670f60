#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Connection.h"
#include "engine/core/Math.h"
#include "engine/input/ScriptedTouches.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "game/character/ILevelStartPoint.h"

namespace Engine {
class RunReport;
class Rigidbody;
class VirtualCamera;
namespace Platform {
class RumbleHaptics;
}
namespace UI {
class Button;
}
}  // namespace Engine

namespace Modules::Core::Modules::Scripts::Model::GameData {
class GameDataModel;
}

namespace Game::Shop::Data {
class ShopConfig;
class ShopData;
}  // namespace Game::Shop::Data

namespace Game::Character {

class FlipSettings;
class PlayerController;
class SandboxLevelResult;
namespace SkinModule {
class SkinController;
class SkinView;
}  // namespace SkinModule

// A place to try the hero: it stands at the start point (registered in the
// game data as a level view registers its own), a "Skin" button equips the
// next character, a "Push" button pushes the hero backwards, and 1.5 s after
// a fail the hero is made anew with input on. With --autoplay a fixed script
// of touches plays through the touch stream: jumps at several holds, a
// release and a hold in the air, button taps and pushes; its figures go to
// the run report under "sandbox" and the run ends.
class Sandbox final : public Engine::Component, public ILevelStartPoint {
public:
    std::string TypeName() const override { return "Game.Character.Sandbox"; }

    Engine::Ref<Engine::Transform> startPoint;
    Engine::Ref<Engine::UI::Button> skinButton;
    Engine::Ref<Engine::UI::Button> pushButton;
    Engine::Vector3 pushForce{0.0f, 2.0f, -5.0f};  // velocity change of the torso, backwards
    float respawnDelay = 1.5f;                     // seconds after a fail

    Engine::Transform* StartPlayerPoint() const override { return startPoint.Get(); }
    bool Done() const { return m_done; }
    const nlohmann::json& Figures() const { return m_figures; }

    void Inject(Engine::DI::Container& container) override;

    // The "Skin" and "Push" buttons' actions.
    void NextSkin();
    void PushHero();

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    enum class Air { None, Release, Hold };
    struct JumpPlan {
        double press;
        float hold;
        Air air;
        double end;
        nlohmann::json figures = nlohmann::json::object();
        // Measured along the way.
        bool launched = false;
        bool down = false;
        float startY = 0.0f, startZ = 0.0f, apex = 0.0f, flipDeg = 0.0f, forward = 0.0f, landingTilt = 0.0f;
        int jumpsAtPress = 0;
        size_t hapticsAtPress = 0;
        bool measuring = false;
    };
    struct TapPlan {
        double at;
        std::string button;
        double end;
        bool crouched = false, charged = false, jumped = false;
        bool measuring = false, recorded = false;
    };
    struct PushRecord {
        double at = 0.0;
        int fails = 0;  // failures the push reported
        Engine::Ref<Engine::VirtualCamera> camera;
        std::optional<double> releasedAt;
    };

    void Respawn();
    void OnFail();
    void OnSkinChanged(SkinModule::SkinView* skin);
    void BuildScript();
    void Measure(double now);
    void MeasureJump(JumpPlan& jump, double now);
    void Finish();
    Engine::Vector2 ScreenCentre(const Engine::UI::Button* button) const;
    Engine::Rigidbody* Chest() const;
    float ChestTilt() const;
    size_t HapticCount() const;

    std::shared_ptr<SkinModule::SkinController> m_skins;
    std::shared_ptr<Shop::Data::ShopData> m_shop;
    std::shared_ptr<Shop::Data::ShopConfig> m_shopConfig;
    std::shared_ptr<SandboxLevelResult> m_result;
    std::shared_ptr<Modules::Core::Modules::Scripts::Model::GameData::GameDataModel> m_gameData;
    std::shared_ptr<FlipSettings> m_flipSettings;
    std::shared_ptr<Engine::RunReport> m_report;
    std::shared_ptr<Engine::Platform::RumbleHaptics> m_haptics;
    bool m_autoplay = false;

    Engine::Connection m_skinChanged, m_fail, m_skinClick, m_pushClick;
    std::unique_ptr<Engine::Input::ScriptedTouches> m_script;
    std::vector<JumpPlan> m_jumps;
    std::vector<TapPlan> m_taps;
    std::vector<PushRecord> m_pushLog;
    double m_scriptEnd = 0.0;
    bool m_done = false;
    nlohmann::json m_spawns = nlohmann::json::array();
    nlohmann::json m_figures = nlohmann::json::object();
};

}  // namespace Game::Character
