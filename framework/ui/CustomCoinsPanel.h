#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Connection.h"
#include "engine/core/Math.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "framework/ui/CoinsAwaiter.h"
#include "framework/ui/ComponentPool.h"
#include "framework/ui/FlyItemLogic.h"
#include "framework/ui/UIPanel.h"
#include "framework/ui/UIPanelData.h"

namespace Engine::UI {
class HorizontalLayoutGroup;
class RectTransform;
class Text;
}  // namespace Engine::UI

namespace Modules::Core::Modules::Scripts::Model::User {
class User;
}

namespace UI::Panels {

// The menu counter's data: where its content box sits.
struct CoinsPanelData : Movra::UI::UIPanelData {
    Engine::Vector2 AnchorPosition{0.0f};
};

// The menu coin counter: shows the profile's balance. A rise announced by a
// CoinsAwaiter is not shown at once: coins fly from the announced origin and
// each landing adds its share; the announcer's callback runs at the last.
class CustomCoinsPanel : public Movra::UI::UiPanel<CoinsPanelData> {
public:
    std::string TypeName() const override { return "UI.Panels.CustomCoinsPanel"; }

    // ---- editor data ----
    std::string m_defaultFormat = "0.00";
    Engine::Ref<Engine::Transform> m_targetTag;  // where the coins land
    Engine::Ref<Engine::UI::Text> m_coinsValue;
    Movra::UI::TransformPool m_coinPool;
    Engine::Ref<Engine::UI::RectTransform> m_contentRectTransform;
    Engine::Ref<Engine::UI::HorizontalLayoutGroup> m_contentLayoutGroup;
    std::shared_ptr<Movra::UI::FlyItemLogic> m_flyItemLogic;
    std::vector<Engine::Ref<Engine::UI::RectTransform>> rebuildTransforms;

    void Inject(Engine::DI::Container& container) override;
    // Tests and tools: the profile Inject would resolve.
    void SetUser(std::shared_ptr<Modules::Core::Modules::Scripts::Model::User::User> user) { m_user = std::move(user); }

    void Initialize(Movra::UI::PanelDataPtr data) override;
    void UpdatePanel(Movra::UI::PanelDataPtr data) override;
    void ShowPanel(bool showInstance) override;
    void HidePanel(bool hideInstance) override;

    // The value on screen; setting it writes the label and rebuilds the layout.
    double ShowedCoins() const { return m_lastCoinsCount; }
    void SetShowedCoins(double value);
    Engine::Transform* TargetTag() const { return m_targetTag.Get(); }
    bool HasPendingAwaiter() const { return m_lastAwaiter != nullptr; }

private:
    void OnCoinsAwait(const Movra::UI::CoinsAwaiter& awaiter);
    void OnCoinsAwait(const Movra::UI::CustomCoinsAwaiter& awaiter);
    void Await(std::shared_ptr<const Movra::UI::CoinsAwaiter> awaiter);
    void OnCoinsChanged(double value);
    void RebuildTransforms();
    void UnsubscribeAwaiters();
    std::shared_ptr<CoinsPanelData> DefaultData() const;

    std::shared_ptr<Modules::Core::Modules::Scripts::Model::User::User> m_user;
    std::shared_ptr<const Movra::UI::CoinsAwaiter> m_lastAwaiter;
    double m_lastCoinsCount = 0.0;
    // Counts the balance's changes: a flight overtaken by a newer change adds nothing more.
    uint64_t m_balanceChanges = 0;
    Engine::Connection m_awaiterConnection;
    Engine::Connection m_customAwaiterConnection;
};

}  // namespace UI::Panels
