#include "framework/resultscreen/ResultScreenController.h"

#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "framework/gamecore/GameCoreConfig.h"
#include "framework/gamecore/GameStateInterfaces.h"
#include "framework/gamecore/SessionArgs.h"
#include "framework/modules/HideModuleOperation.h"
#include "framework/modules/ModuleSignals.h"
#include "framework/modules/ModulesController.h"
#include "framework/modules/ShowModuleOperation.h"
#include "framework/resultscreen/LosePanel.h"
#include "framework/resultscreen/ResultPanel.h"
#include "framework/ui/PanelSignals.h"
#include "framework/ui/UIManager.h"

namespace Movra::ResultScreen {

using GameCore::Main::ResultScreenItem;
using GameCore::Main::ResultScreenType;

void ResultScreenController::Inject(Engine::DI::Container& container) {
    m_root = &container;
    m_levelResult = container.TryResolve<GameCore::Gameplay::ILevelResult>();
    m_levelExit = container.TryResolve<GameCore::Gameplay::ILevelExit>();
    m_config = container.TryResolve<GameCore::Main::GameCoreConfig>();
    m_modules = container.TryResolve<Modules::ModulesController>();
    m_uiManager = container.TryResolve<UI::UIManager>().get();
}

void ResultScreenController::Show(Engine::DI::Container& container,
                                  std::shared_ptr<GameCore::Gameplay::SessionArgs> args) {
    // One show at a time: a second one replaces the first, whose
    // subscriptions would otherwise react twice.
    if (m_showing) Hide();
    m_showing = true;
    m_container = &container;
    m_args = args ? std::move(args) : std::make_shared<GameCore::Gameplay::SessionArgs>();
    if (m_levelResult) m_restart = m_levelResult->OnLevelRestartEvent().Add([this] { Hide(); });
    if (m_levelExit) m_returnToMenu = m_levelExit->OnReturnToMenuEvent().Add([this] { Hide(); });
    m_queue.clear();
    if (m_config)
        for (const auto& item : m_config->m_resultScreenItems)
            if (item.m_resultType != ResultScreenType::Undefined) m_queue.push_back(item);
    (void)NextScreen(nullptr);
}

void ResultScreenController::ReturnToMenu() {
    Hide();
    if (m_levelExit) m_levelExit->OnReturnToMenu();
}

std::shared_ptr<Modules::ShowModuleOperation> ResultScreenController::NextScreen(HideOperation pending) {
    while (true) {
        if (!m_showing) return nullptr;
        if (m_queue.empty()) {
            ReturnToMenu();
            return nullptr;
        }
        m_current = m_queue.front();
        m_queue.pop_front();
        const ResultScreenItem& item = *m_current;
        const bool win = m_args->IsWin;
        if ((win && !item.m_onWin) || (!win && !item.m_onDefeat)) {
            Engine::Log::Info("Not show  {}", item.ToString());
            m_current.reset();
            pending = nullptr;
            continue;
        }
        Engine::Log::Info("ShowNextScreen {}", item.ToString());
        switch (item.m_resultType) {
            case ResultScreenType::Module: {
                std::shared_ptr<Modules::ShowModuleOperation> operation;
                bool shown = false;
                if (pending) {
                    shown = pending->AndShowModule(item.m_moduleName, nullptr);
                } else if (m_modules) {
                    operation = m_modules->TryShowModule(item.m_moduleName);
                    shown = operation != nullptr;
                }
                if (!shown) continue;  // skipped; the pending hide still carries the next screen
                if (m_root)
                    m_moduleHidden = m_root->Signals().Subscribe<Modules::HideModuleSignal>(
                        [this](Modules::HideModuleSignal& signal) { OnModuleHidden(signal); });
                return operation;
            }
            case ResultScreenType::UiPanel: {
                if (!m_uiManager) {
                    Engine::Log::Error("ResultScreenController: no panel manager; the panel item is skipped");
                    continue;
                }
                m_panelHidden = m_uiManager->EventPanelHide.Add([this](UI::UIPanel* panel) { OnPanelHidden(panel); });
                (void)m_uiManager->ShowPanel(item.m_panelReference.key.value, nullptr, m_container);
                return nullptr;
            }
            case ResultScreenType::Result:
                if (win) ShowResultPanel(pending);
                else ShowLosePanel(pending, m_args->RestartsCount > 0);
                return nullptr;
            case ResultScreenType::Undefined:
                continue;
        }
    }
}

void ResultScreenController::OnModuleHidden(Modules::HideModuleSignal& signal) {
    if (!m_current || signal.ModuleName != m_current->m_moduleName) return;
    m_moduleHidden.Disconnect();
    (void)NextScreen(signal.Operation);
}

void ResultScreenController::OnPanelHidden(UI::UIPanel* panel) {
    if (!m_current || !panel || panel->PanelId != m_current->m_panelReference.key.value) return;
    m_panelHidden.Disconnect();
    (void)NextScreen(nullptr);
}

void ResultScreenController::HideLoadingOverlay() {
    if (!m_root || !m_modules) return;
    if (auto factory = m_root->TryResolve<Modules::HideLoadingOperation::Factory>()) {
        auto operation = factory->Create(*m_modules);
        operation->Execute();
    }
}

void ResultScreenController::ShowResultPanel(HideOperation pending) {
    if (!m_uiManager) {
        Engine::Log::Error("ResultScreenController: no panel manager; the result panel is skipped");
        (void)NextScreen(nullptr);
        return;
    }
    if (m_root)
        m_startHidePanel = m_root->Signals().Subscribe<UI::StartHidePanelSignal>(
            [this](UI::StartHidePanelSignal& signal) { OnStartHidePanel(signal); });
    auto data = std::make_shared<ResultPanelData>();
    data->Args = m_args;
    auto shown = m_life.Guard([this](UI::UIPanel*) { HideLoadingOverlay(); });
    if (pending) pending->AndShowPanel<ResultPanel>(data, m_container, shown);
    else (void)m_uiManager->ShowPanel<ResultPanel>(data, m_container, shown);
}

void ResultScreenController::ShowLosePanel(HideOperation pending, bool restartPanel) {
    if (!restartPanel && m_config && !m_config->m_showLosePanelOnLose) {
        ShowResultPanel(pending);
        return;
    }
    if (!m_uiManager) {
        Engine::Log::Error("ResultScreenController: no panel manager; the lose panel is skipped");
        (void)NextScreen(nullptr);
        return;
    }
    std::shared_ptr<LosePanelData> data =
        restartPanel ? std::make_shared<RestartPanelData>() : std::make_shared<LosePanelData>();
    data->EventReturnToMenu = m_life.Guard([this] {
        if (m_showing) ShowResultPanel(nullptr);
    });
    auto shown = m_life.Guard([this](UI::UIPanel*) { HideLoadingOverlay(); });
    if (restartPanel) {
        if (pending) pending->AndShowPanel<RestartPanel>(data, m_container, shown);
        else (void)m_uiManager->ShowPanel<RestartPanel>(data, m_container, shown);
    } else {
        if (pending) pending->AndShowPanel<LosePanel>(data, m_container, shown);
        else (void)m_uiManager->ShowPanel<LosePanel>(data, m_container, shown);
    }
}

void ResultScreenController::OnStartHidePanel(UI::StartHidePanelSignal& signal) {
    if (!dynamic_cast<ResultPanel*>(signal.Panel)) return;
    m_startHidePanel.Disconnect();
    auto operation = NextScreen(nullptr);
    if (!operation || !signal.Command || !m_uiManager) return;
    // The result panel stays under the incoming module until that has shown.
    std::string panelId = signal.Panel->PanelId;
    signal.Command->Cancel();
    operation->Completed.Add(m_life.Guard([this, panelId](Core::Commands::ICommand&, bool) {
        if (m_uiManager) m_uiManager->HidePanel(panelId);
    })).Release();  // the operation completes once; the handler goes with it
}

void ResultScreenController::Hide() {
    // Subscriptions go first: the result panel's hide below must not run the
    // next-screen step (which would return to the menu after a restart).
    m_queue.clear();
    m_current.reset();
    m_showing = false;
    m_panelHidden.Disconnect();
    m_returnToMenu.Disconnect();
    m_restart.Disconnect();
    m_startHidePanel.Disconnect();
    m_moduleHidden.Disconnect();
    if (m_uiManager) ResultPanel::HideIfShown(*m_uiManager);
}

}  // namespace Movra::ResultScreen
