#pragma once

#include "engine/core/Lifetime.h"

#include <memory>
#include <string>

#include "engine/scene/Object.h"
#include "framework/commands/AbstractCommand.h"
#include "framework/commands/SequenceCommand.h"
#include "framework/modules/BaseModule.h"

namespace Movra::Modules {

class ModulesController;
class Module;

// Shows a module: the loading panel goes up, the module loads (when it is
// not loaded yet), the loading panel goes once its minimum display time has
// passed, and the module shows. Starts at the end of the frame of Execute().
// A load that fails hides the loading panel again and completes with failure.
class ShowModuleOperation final : public Movra::Core::Commands::AbstractCommand {
public:
    ShowModuleOperation(ModulesController& controller, std::string moduleName, BaseModule::ArgsPtr args);
    ~ShowModuleOperation() override;

    const std::string& ModuleName() const { return m_moduleName; }
    // The inner sequence of the four steps.
    const std::shared_ptr<Movra::Core::Commands::SequenceCommand>& Command() const { return m_command; }
    // Keeps the loading panel up after this operation; call before it starts.
    void DontHideLoading() { m_hideLoading = false; }
    // The module once loaded, or null.
    Module* LoadedModule() const { return m_module.Get(); }

    void Execute() override;

    class Factory {
    public:
        virtual ~Factory() = default;
        virtual std::shared_ptr<ShowModuleOperation> Create(ModulesController& controller, std::string moduleName,
                                                            BaseModule::ArgsPtr args) {
            return std::make_shared<ShowModuleOperation>(controller, std::move(moduleName), std::move(args));
        }
    };

private:
    void OnSequenceCompleted(Movra::Core::Commands::ICommand& command, bool result);

    ModulesController& m_controller;
    std::string m_moduleName;
    BaseModule::ArgsPtr m_args;
    bool m_hideLoading = true;
    Engine::Ref<Module> m_module;
    std::shared_ptr<Movra::Core::Commands::SequenceCommand> m_command;
    Engine::Lifetime m_life;
};

}  // namespace Movra::Modules
