/*
 * Hides a module at the end of a command sequence, or earlier when the loading panel covers the
 * screen or a chained panel has loaded. The constructor builds a sequence of the hide step alone;
 * AndShowModule and AndShowPanelCommand replace it with one that brings something up first, which
 * works until the routine of Execute() starts it. Each route ends in HideNow(), where the first to
 * arrive hides the module and later ones do nothing. HideLoadingOperation wraps the controller's
 * HideLoading as a command.
 */
#include "framework/modules/HideModuleOperation.h"

#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "framework/commands/ActionCommand.h"
#include "framework/modules/Module.h"
#include "framework/modules/ModulesController.h"
#include "framework/ui/LoadingPanel.h"

namespace Movra::Modules {

namespace Commands = Movra::Core::Commands;

namespace {

// Waits for a command that may have been started (or even completed) elsewhere.
std::shared_ptr<Commands::ICommand> AwaitCommand(std::shared_ptr<Commands::AbstractCommand> command) {
    return std::make_shared<Commands::ActionCommand>([command](Commands::ActionCommand::Callback done) {
        // A command that has already ended is not executed again and is reported as true, without
        // asking for its own result.
        if (command->IsCompleted()) {
            done(true);
            return;
        }
        // Subscribed before Execute(), so a command that completes inside that call is still
        // heard.
        command->Completed.Add([done](Commands::ICommand&, bool result) { done(result); }).Release();
        command->Execute();
    });
}

}  // namespace

HideModuleOperation::HideModuleOperation(ModulesController& controller, Module* module)
    : m_controller(controller), m_module(module) {
    if (auto awaiter = m_controller.LoadingAwaiter()) {
        m_awaiter = awaiter;
        const Engine::Lifetime::Watcher alive = m_life.Watch();
        // The outgoing module goes as soon as the loading panel covers the screen.
        m_visualShow = awaiter->LoadingVisualShow.Add([this, alive] {
            if (!alive.Alive()) return;
            DropVisualSubscription();
            HideNow();
        });
    }
    // The plan for a plain hide. The chaining methods replace the whole sequence, which is why
    // each adds its own hide step again.
    m_command = std::make_shared<Commands::SequenceCommand>();
    m_command->Add(HideStep());
}

HideModuleOperation::~HideModuleOperation() {
    // Ended first, so callbacks that outlive this object, such as those released on a panel
    // command, find the watcher dead and return.
    m_life.End();
    DropVisualSubscription();
    if (m_panelCommand && m_panelLoaded) m_panelCommand->PanelLoadedEvent.Remove(m_panelLoaded);
}

Movra::UI::UIManager* HideModuleOperation::UiManager() const { return m_controller.UiManager(); }

void HideModuleOperation::DropVisualSubscription() {
    if (!m_visualShow) return;
    // Not through the controller: this may run when the application's container has gone.
    if (auto awaiter = m_awaiter.lock()) awaiter->LoadingVisualShow.Remove(m_visualShow);
    m_visualShow = {};
}

void HideModuleOperation::HideNow() {
    Module* module = m_module.Get();
    // Several routes lead here. Hide() clears IsShowed, so this test keeps a second arrival from
    // hiding and unloading the module again.
    if (!module || !module->IsShowed.Value()) return;
    module->Hide();
    m_controller.UnloadModule(module);
}

std::shared_ptr<Commands::ICommand> HideModuleOperation::HideStep() {
    const Engine::Lifetime::Watcher alive = m_life.Watch();
    return std::make_shared<Commands::ActionCommand>([this, alive](Commands::ActionCommand::Callback done) {
        if (!alive.Alive()) return;
        // Dropped before hiding, as the loading panel has nothing left to trigger once this step
        // runs.
        DropVisualSubscription();
        HideNow();
        done(true);
    });
}

bool HideModuleOperation::AndShowModule(const std::string& showModuleName, BaseModule::ArgsPtr args) {
    if (m_started) {
        Engine::Log::Warning("HideModuleOperation.AndShowModule('{}') after the operation started is ignored",
                             showModuleName);
        return false;
    }
    if (!m_controller.IsCanShow(showModuleName, args)) return false;
    // Its sequence, not the operation: no show signal for it.
    m_showOperation = std::make_shared<ShowModuleOperation>(m_controller, showModuleName, std::move(args));
    // If the loading panel covers the screen while the new module comes up, the visual
    // subscription hides the old one then, and the final step finds nothing to do. The
    // m_showOperation member keeps the operation alive while its sequence runs.
    m_command = std::make_shared<Commands::SequenceCommand>();
    m_command->Add(m_showOperation->Command());
    m_command->Add(HideStep());
    return true;
}

void HideModuleOperation::AndShowPanelCommand(const Movra::UI::PanelCommandPtr& panelCommand) {
    if (!panelCommand || m_started) return;
    auto show = std::dynamic_pointer_cast<Movra::UI::ShowPanelCommand>(panelCommand);
    m_command = std::make_shared<Commands::SequenceCommand>();
    // Another kind of command offers no load event, and a panel already loaded leaves no load to
    // wait for, so the hide step follows the command's completion instead.
    if (!show || show->PanelLoaded) {
        m_command->Add(AwaitCommand(panelCommand));
        m_command->Add(HideStep());
        return;
    }
    // The module goes when the panel's asset has loaded.
    m_panelCommand = show;
    const Engine::Lifetime::Watcher alive = m_life.Watch();
    // The panel may load between this call and the start of the step below. The flag remembers
    // that, so the step finishes at once instead of waiting for a load that is over. It is shared
    // because both lambdas need it, whichever lives longer.
    auto loaded = std::make_shared<bool>(false);
    m_panelLoaded = show->PanelLoadedEvent.Add([loaded] { *loaded = true; });
    m_command->Add(std::make_shared<Commands::ActionCommand>([this, alive, show, loaded](Commands::ActionCommand::Callback done) {
        if (!alive.Alive()) return;
        auto finish = [this, alive, done](bool result) {
            if (!alive.Alive()) return;
            // A failure leaves the module as it is and only passes the result on to the sequence.
            if (result) {
                DropVisualSubscription();
                HideNow();
            }
            done(result);
        };
        if (*loaded) {
            finish(true);
            return;
        }
        show->PanelLoadedEvent.Add([finish] { finish(true); }).Release();
        // A show that ends without loading its panel ends this operation too.
        std::weak_ptr<Movra::UI::ShowPanelCommand> weakShow = show;
        // This handler is stored in the show command's own event; a shared pointer in it would
        // make the command own itself and never be freed.
        show->Completed.Add([weakShow, finish](Commands::ICommand&, bool) {
            auto command = weakShow.lock();
            // A show that did load has already finished through PanelLoadedEvent, so the
            // PanelLoaded test keeps done from being called twice.
            if (command && !command->PanelLoaded) finish(false);
        }).Release();
    }));
}

void HideModuleOperation::Execute() {
    auto self = std::static_pointer_cast<HideModuleOperation>(shared_from_this());
    Engine::Routines().Start([self]() -> Engine::Routine {
        co_await Engine::WaitEndOfFrame();
        // From here on chaining is refused, since replacing m_command would discard the running
        // sequence.
        self->m_started = true;
        // Subscribed here and not in the constructor, because chaining may have replaced m_command
        // since, and before Execute(), so a sequence that ends inside that call is still reported.
        self->m_command->Completed.Add(self.get(), &HideModuleOperation::OnSequenceCompleted);
        self->m_command->Execute();
        co_await Engine::WaitUntil([&self] { return self->IsCompleted(); });
    });
}

void HideModuleOperation::OnSequenceCompleted(Commands::ICommand& command, bool result) {
    command.Completed.Remove(this, &HideModuleOperation::OnSequenceCompleted);
    // A sequence that failed before its hide step leaves this subscription in place; a loading
    // panel shown later must not hide the module for a finished operation.
    DropVisualSubscription();
    OnCompleted(result);
}

void HideLoadingOperation::Execute() {
    const Engine::Lifetime::Watcher alive = m_life.Watch();
    // Captured by the callback, so the command lives on while the controller holds it, even if the
    // caller drops its own pointer.
    auto self = shared_from_this();
    m_controller.HideLoading([self, alive] {
        if (alive.Alive()) static_cast<HideLoadingOperation&>(*self).Done();
    });
}

}  // namespace Movra::Modules
