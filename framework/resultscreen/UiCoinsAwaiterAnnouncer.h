#pragma once

#include "engine/di/Lifecycle.h"
#include "engine/scene/Object.h"
#include "framework/resultscreen/ICoinsAwaiterAnnouncer.h"

namespace Movra::UI {
class UIManager;
}

namespace Movra::ResultScreen {

// The coin counter panel of the panel manager: grants are announced with the
// CoinsAwaiter signal, which the shown counter flies and lands.
class UiCoinsAwaiterAnnouncer final : public ICoinsAwaiterAnnouncer, public Engine::DI::IInjectable {
public:
    void Inject(Engine::DI::Container& container) override;

    bool IsCounterShown() const override;
    void ShowCounter() override;
    void HideCounter() override;
    bool AnnounceCoins(int64_t amount, Engine::Transform* origin, std::function<void()> endStep) override;

private:
    Engine::Ref<UI::UIManager> m_uiManager;
};

}  // namespace Movra::ResultScreen
