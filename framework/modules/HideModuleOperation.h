#pragma once

#include "engine/core/Lifetime.h"

#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/di/Container.h"
#include "engine/scene/Object.h"
#include "framework/commands/AbstractCommand.h"
#include "framework/commands/SequenceCommand.h"
#include "framework/modules/BaseModule.h"
#include "framework/modules/ShowModuleOperation.h"
#include "framework/ui/LoadingPanel.h"
#include "framework/ui/PanelCommands.h"
#include "framework/ui/UIManager.h"

namespace Movra::Modules {

class ModulesController;
class Module;

// Hides a module (and unloads it when its entry says so), optionally while
// another module or a panel comes up: the outgoing module goes as soon as
// the loading panel covers the screen, or at the end otherwise. Starts at
// the end of the frame of Execute(); the caller may still chain in that frame.
class HideModuleOperation final : public Movra::Core::Commands::AbstractCommand {
public:
    HideModuleOperation(ModulesController& controller, Module* module);
    ~HideModuleOperation() override;

    Module* HiddenModule() const { return m_module.Get(); }

    // Shows that module before the hide step; false (nothing changed) when it may not be shown.
    bool AndShowModule(const std::string& showModuleName, BaseModule::ArgsPtr args);
    // Shows the panel; the module goes when the panel has loaded.
    template <typename TPanel>
    void AndShowPanel(Movra::UI::PanelDataPtr data = {}, Engine::DI::Container* injectContainer = nullptr,
                      Movra::UI::UIManager::PanelAction showAction = {}, bool showInstance = false);
    // The panel command form of AndShowPanel.
    void AndShowPanelCommand(const Movra::UI::PanelCommandPtr& panelCommand);

    void Execute() override;

    class Factory {
    public:
        virtual ~Factory() = default;
        virtual std::shared_ptr<HideModuleOperation> Create(ModulesController& controller, Module* module) {
            return std::make_shared<HideModuleOperation>(controller, module);
        }
    };

private:
    std::shared_ptr<Movra::Core::Commands::ICommand> HideStep();
    void HideNow();
    void DropVisualSubscription();
    Movra::UI::UIManager* UiManager() const;

    ModulesController& m_controller;
    Engine::Ref<Module> m_module;
    std::shared_ptr<Movra::Core::Commands::SequenceCommand> m_command;
    std::weak_ptr<Movra::UI::UILoadingAwaiter> m_awaiter;
    Engine::EventHandle m_visualShow;
    Engine::EventHandle m_panelLoaded;
    void OnSequenceCompleted(Movra::Core::Commands::ICommand& command, bool result);

    std::shared_ptr<Movra::UI::ShowPanelCommand> m_panelCommand;
    std::shared_ptr<ShowModuleOperation> m_showOperation;
    bool m_started = false;
    Engine::Lifetime m_life;
};

// Waits until the loading panel may go, hides it and succeeds.
class HideLoadingOperation final : public Movra::Core::Commands::AbstractCommand {
public:
    explicit HideLoadingOperation(ModulesController& controller) : m_controller(controller) {}
    void Execute() override;
    void Done() { OnCompleted(true); }

    class Factory {
    public:
        virtual ~Factory() = default;
        virtual std::shared_ptr<HideLoadingOperation> Create(ModulesController& controller) {
            return std::make_shared<HideLoadingOperation>(controller);
        }
    };

private:
    ModulesController& m_controller;
    Engine::Lifetime m_life;
};

template <typename TPanel>
void HideModuleOperation::AndShowPanel(Movra::UI::PanelDataPtr data, Engine::DI::Container* injectContainer,
                                       Movra::UI::UIManager::PanelAction showAction, bool showInstance) {
    Movra::UI::UIManager* manager = UiManager();
    if (!manager) {
        Engine::Log::Error("HideModuleOperation.AndShowPanel: there is no panel manager");
        return;
    }
    AndShowPanelCommand(
        manager->ShowPanel<TPanel>(std::move(data), injectContainer, std::move(showAction), showInstance));
}

}  // namespace Movra::Modules
