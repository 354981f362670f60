/*
 * Builds a four-step sequence in the constructor and runs it later from a routine started by
 * Execute. The steps share m_module, which the load callback fills and the last step reads, and
 * each step gets a callback it must call to pass control on. The result of the sequence reaches
 * OnSequenceCompleted, which hands it on as the result of the whole operation.
 */
#include "framework/modules/ShowModuleOperation.h"

#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "framework/commands/ActionCommand.h"
#include "framework/modules/Module.h"
#include "framework/modules/ModulesController.h"

namespace Movra::Modules {

namespace Commands = Movra::Core::Commands;

ShowModuleOperation::ShowModuleOperation(ModulesController& controller, std::string moduleName,
                                         BaseModule::ArgsPtr args)
    : m_controller(controller), m_moduleName(std::move(moduleName)), m_args(std::move(args)) {
    m_command = std::make_shared<Commands::SequenceCommand>();
    // The steps capture a raw this and may be called back late, so each tests this watcher before
    // it touches a member. The destructor ends the lifetime it watches.
    const Engine::Lifetime::Watcher alive = m_life.Watch();
    // 1. The loading panel covers the transition.
    m_command->Add(std::make_shared<Commands::ActionCommand>([this, alive](Commands::ActionCommand::Callback done) {
        if (!alive.Alive()) return;
        m_controller.ShowLoading();
        done(true);
    }));
    // 2. The module loads. A failure takes the cover down again (nothing
    //    will show under it) and names the module.
    auto load = m_controller.GetModuleLoader(m_moduleName, m_args, [this, alive](bool result, BaseModule* part) {
        if (alive.Alive() && result) m_module = dynamic_cast<Module*>(part);
    });
    // The load is wrapped so that its failure can be handled before the sequence hears of it:
    // done(false) is held back until the loading panel has gone. This path hides the panel even
    // after DontHideLoading().
    auto guardedLoad = std::make_shared<Commands::ActionCommand>(
        [this, alive, load](Commands::ActionCommand::Callback done) {
            load->Completed.Add([this, alive, done](Commands::ICommand&, bool result) {
                if (result || !alive.Alive()) {
                    done(result);
                    return;
                }
                Engine::Log::Error("Module '{}' could not be loaded: its show is cancelled", m_moduleName);
                m_controller.HideLoading([done] { done(false); });
            }).Release();
            load->Execute();
        });
    m_command->Add(guardedLoad);
    // 3. The cover goes once it may.
    m_command->Add(std::make_shared<Commands::ActionCommand>([this, alive](Commands::ActionCommand::Callback done) {
        if (!alive.Alive()) return;
        // Read when the step runs, not when it is built, which is why DontHideLoading() still
        // works after construction.
        if (!m_hideLoading) {
            done(true);
            return;
        }
        m_controller.HideLoading([done] { done(true); });
    }));
    // 4. The module shows, unless it may not any more.
    m_command->Add(std::make_shared<Commands::ActionCommand>([this, alive](Commands::ActionCommand::Callback done) {
        if (!alive.Alive()) return;
        Module* module = m_module.Get();
        // Asked again here because loading takes time and the answer may have changed since. A
        // null module also ends the step with failure.
        if (!module || !m_controller.IsCanShow(m_moduleName, m_args)) {
            done(false);
            return;
        }
        module->Show(nullptr);
        done(true);
    }));
}

ShowModuleOperation::~ShowModuleOperation() { m_life.End(); }

void ShowModuleOperation::Execute() {
    auto self = std::static_pointer_cast<ShowModuleOperation>(shared_from_this());
    // The routine keeps the operation alive until it completes (or the loop ends).
    Engine::Routines().Start([self]() -> Engine::Routine {
        co_await Engine::WaitEndOfFrame();
        self->m_command->Completed.Add(self.get(), &ShowModuleOperation::OnSequenceCompleted);
        self->m_command->Execute();
        co_await Engine::WaitUntil([&self] { return self->IsCompleted(); });
    });
}

void ShowModuleOperation::OnSequenceCompleted(Movra::Core::Commands::ICommand& command, bool result) {
    command.Completed.Remove(this, &ShowModuleOperation::OnSequenceCompleted);
    OnCompleted(result);
}

}  // namespace Movra::Modules
