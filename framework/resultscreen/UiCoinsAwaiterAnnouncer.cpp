/*
 * Passes coin counter calls to the UI manager's CustomCoinsPanel and turns a grant into a
 * CoinsAwaiter signal. Inject has to find the manager first: without one the counter reads as not
 * shown, showing and hiding do nothing, and AnnounceCoins returns false.
 */
#include "framework/resultscreen/UiCoinsAwaiterAnnouncer.h"

#include "engine/di/Container.h"
#include "framework/ui/CoinsAnnouncement.h"
#include "framework/ui/CustomCoinsPanel.h"
#include "framework/ui/UIManager.h"

namespace Movra::ResultScreen {

using CoinsPanel = ::UI::Panels::CustomCoinsPanel;

void UiCoinsAwaiterAnnouncer::Inject(Engine::DI::Container& container) {
    m_uiManager = container.TryResolve<UI::UIManager>().get();
}

bool UiCoinsAwaiterAnnouncer::IsCounterShown() const {
    UI::UIManager* ui = m_uiManager.Get();
    return ui && ui->IsShow<CoinsPanel>();
}

void UiCoinsAwaiterAnnouncer::ShowCounter() {
    if (UI::UIManager* ui = m_uiManager.Get()) (void)ui->ShowPanel<CoinsPanel>();
}

void UiCoinsAwaiterAnnouncer::HideCounter() {
    if (UI::UIManager* ui = m_uiManager.Get()) ui->HidePanel<CoinsPanel>();
}

bool UiCoinsAwaiterAnnouncer::AnnounceCoins(int64_t amount, Engine::Transform* origin, std::function<void()> endStep) {
    UI::UIManager* ui = m_uiManager.Get();
    // When there is no manager, endStep is not run here, so the caller must act on false.
    return ui && UI::FireCoinsAwaiter(*ui, static_cast<double>(amount), origin, std::move(endStep));
}

}  // namespace Movra::ResultScreen
