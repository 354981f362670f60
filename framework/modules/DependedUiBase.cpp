/*
 * Keeps one panel in step with the part: load, show and hide are passed to the panel manager for
 * m_startPanelRef, and its answers return through OnUILoaded and OnUIShowed to the BaseModule
 * callbacks. With an empty reference, load and show report back at once. The callbacks hold an
 * Engine::Ref and test it, as the part may be gone when the manager answers.
 */
#include "framework/modules/DependedUiBase.h"

#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "framework/ui/UIManager.h"

namespace Movra::Modules {

const ClassChain& DependedUiBase::Chain() const {
    // Built on the first call and shared by all instances. A subclass that does not override this
    // is bound as DependedUiBase.
    static const ClassChain chain = ClassChain::Make<ChainOf<DependedUiBase>>();
    return chain;
}

void DependedUiBase::OnInject(Engine::DI::Container& container) {
    // Assigned only when a manager resolves, so a later injection without one keeps the earlier
    // reference.
    if (auto manager = container.TryResolve<Movra::UI::UIManager>()) m_uiManager = manager.get();
}

void DependedUiBase::OnLoadAssets() {
    if (m_startPanelRef.empty()) {
        OnUILoaded(true);
        return;
    }
    Movra::UI::UIManager* manager = UiManager();
    if (!manager) {
        Engine::Log::Error("{} has no panel manager to load its panel {}", FullClassName(), m_startPanelRef);
        // Reported as a failed load, so that whoever started it still gets an answer.
        OnUILoaded(false);
        return;
    }
    Engine::Ref<DependedUiBase> self(this);
    manager->LoadPanel(m_startPanelRef, [self](bool result) {
        if (DependedUiBase* ui = self.Get()) ui->OnUILoaded(result);
    });
}

void DependedUiBase::OnShow() {
    // Without a panel there is nothing to wait for: shown at once.
    if (m_startPanelRef.empty()) {
        OnUIShowed();
        return;
    }
    Movra::UI::UIManager* manager = UiManager();
    if (!manager) {
        Engine::Log::Error("{} has no panel manager to show its panel {}", FullClassName(), m_startPanelRef);
        return;
    }
    Engine::Ref<DependedUiBase> self(this);
    auto command = manager->ShowPanel(m_startPanelRef, CreatePanelData(), InjectionContainer(),
                                      [self](Movra::UI::UIPanel*) {
                                          if (DependedUiBase* ui = self.Get()) ui->OnUIShowed();
                                      });
    // Kept for PanelUp(): a running command counts as up even before its Panel is set, a completed
    // one only while Panel is set.
    m_showCommand = command;
}

bool DependedUiBase::PanelUp() const {
    // An instance exists from the show command's start until its hide has
    // unloaded it (or a cancelled show has destroyed it).
    return m_showCommand && (!m_showCommand->IsCompleted() || m_showCommand->Panel);
}

void DependedUiBase::OnHide() {
    if (m_startPanelRef.empty()) return;
    if (Movra::UI::UIManager* manager = UiManager()) manager->HidePanel(m_startPanelRef);
}

}  // namespace Movra::Modules
